// The symbols an LV2 host looks up in the binary; the linker exports nothing else.
#include "framework/formats/lv2/Lv2Plugin.h"
#include "framework/formats/lv2/Lv2Ui.h"

extern "C"
{
    LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
    {
        return index == 0 ? Kestrune::Formats::Lv2::pluginDescriptor() : nullptr;
    }

    LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
    {
        return index == 0 ? Kestrune::Formats::Lv2::uiDescriptor() : nullptr;
    }
}
