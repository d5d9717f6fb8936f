#pragma once

#include <lv2/ui/ui.h>

namespace Kestrune::Formats::Lv2
{
/** The plug-in's own editor as an X11 UI in the plug-in's binary. It reaches the instance
    through instance access; what the user changes goes to the host as control-port writes
    (with touch, where the host offers it), so that the host records and shows it. */
const LV2UI_Descriptor* uiDescriptor();

} // namespace Kestrune::Formats::Lv2
