/*
 * Connects the plug-in's own editor to an LV2 host as a UI. instantiate takes the running plug-in
 * from the instance-access feature and the parent window from the host, builds an Lv2Ui around
 * them, maps the URIDs the options need, applies the host's options and embeds the editor in the
 * parent. From then on the host drives it through the descriptor: port events bring host values
 * in, and each idle call delivers them, runs the editor's messages and sends the editor's changes
 * back as control-port writes framed by touch gestures.
 */
#include "framework/formats/lv2/Lv2Ui.h"

#include "framework/formats/EmbeddedEditor.h"
#include "framework/formats/lv2/Lv2Features.h"
#include "framework/formats/lv2/Lv2Plugin.h"

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstring>

namespace Kestrune::Formats::Lv2
{
namespace
{
// One per UI instance; it keeps the host's write function, controller and the resize and touch
// features for its whole life, and resize and touch may be null.
class Lv2Ui
{
public:
    // Size changes the editor asks for are passed to the host through askHostToResize.
    Lv2Ui (Lv2Plugin& p, LV2UI_Write_Function writeFunction, LV2UI_Controller hostController, const LV2UI_Resize* resizeFeature,
           const LV2UI_Touch* touchFeature)
        : plugin (p), write (writeFunction), controller (hostController), resize (resizeFeature), touch (touchFeature),
          editor (p.hosted.processor(), [this] (int w, int h) { askHostToResize (w, h); })
    {}

    /** The host's options at instantiation or later: the display scale is the one we follow. */
    LV2_Options_Status applyOptions (const LV2_Options_Option* options)
    {
        // Bits are OR-ed, so one bad scale option marks the whole call as failed while the rest
        // are still read; a null array leaves it at success.
        uint32_t status = LV2_OPTIONS_SUCCESS;
        // The array ends at an option whose key is 0; before mapUrids, or without a map,
        // scaleFactor is 0 too, so no key matches and every option is skipped.
        for (auto* o = options; o != nullptr && o->key != 0; ++o)
        {
            if (o->key != urids.scaleFactor)
                continue;
            // Only a single float value is accepted as a scale.
            if (o->type != urids.atomFloat || o->size != sizeof (float) || o->value == nullptr)
                status |= LV2_OPTIONS_ERR_BAD_VALUE;
            else if (! editor.setHostScale (*static_cast<const float*> (o->value)))
                status |= LV2_OPTIONS_ERR_BAD_VALUE;
        }
        return (LV2_Options_Status) status;
    }

    /** Maps what the options speak of; without the host's map no option can be read. */
    void mapUrids (const LV2_URID_Map* map)
    {
        if (map == nullptr)
            return;
        urids.scaleFactor = map->map (map->handle, LV2_UI__scaleFactor);
        urids.atomFloat = map->map (map->handle, LV2_ATOM__Float);
    }

    // Once embedded, the host is told the editor's current size straight away.
    bool attachTo (void* parent, LV2UI_Widget* widget)
    {
        if (! editor.attachTo (parent))
            return false;
        *widget = editor.nativeWindow();
        const auto bounds = editor.size();
        askHostToResize (bounds.getWidth(), bounds.getHeight());
        return true;
    }

    /** A control port changed in the host (automation, its own controls, a preset). */
    void portEvent (uint32_t port, uint32_t size, uint32_t protocol, const void* data)
    {
        const int p = plugin.ports.parameterOf (port);
        // Ports that carry no parameter give p < 0; only format 0, the plain float that LV2 uses
        // for control ports, is taken.
        if (p < 0 || protocol != 0 || size != sizeof (float) || data == nullptr)
            return;
        plugin.setFromPort (p, *static_cast<const float*> (data));
    }

    int idle()
    {
        // Host values go in first, then the editor's messages run, then what the user changed is
        // read out and sent to the host.
        plugin.hosted.deliverHostValues();
        editor.dispatchMessages();
        plugin.hosted.takeChanges ([this] (const HostedProcessor::Change& change) {
            const auto port = plugin.ports.control (change.hostIndex);
            // Touch goes on before the write and off after it, so the value falls inside the
            // gesture the host records.
            if (change.gestureBegins && touch != nullptr)
                touch->touch (touch->handle, port, true);
            if (change.hasValue)
                write (controller, port, sizeof (float), 0, &change.controlValue);
            if (change.gestureEnds && touch != nullptr)
                touch->touch (touch->handle, port, false);
        });
        // Zero tells the host that the UI is still open.
        return 0;
    }

private:
    void askHostToResize (int width, int height)
    {
        // The host may offer no resize feature, or one without a function.
        if (resize != nullptr && resize->ui_resize != nullptr)
            resize->ui_resize (resize->handle, width, height);
    }

    Lv2Plugin& plugin;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    const LV2UI_Resize* resize;
    const LV2UI_Touch* touch;
    EmbeddedEditor editor;
    struct
    {
        LV2_URID scaleFactor = 0, atomFloat = 0; // 0: never a key or a type
    } urids;
};

// Precondition: h is a handle that instantiate returned.
Lv2Ui& ui (LV2UI_Handle h)
{
    return *static_cast<Lv2Ui*> (h);
}

LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char* uri, const char*, LV2UI_Write_Function write,
                          LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    auto* instance = const_cast<Lv2Plugin*> (findFeature<Lv2Plugin> (features, LV2_INSTANCE_ACCESS_URI));
    auto* parent = const_cast<void*> (findFeature (features, LV2_UI__parent));
    // Without the instance, a parent window, a write function or a place for the widget, no UI can
    // be made; a request for a URI other than this plug-in's is refused too.
    if (instance == nullptr || parent == nullptr || write == nullptr || widget == nullptr || uri == nullptr || pluginUri() != uri)
        return nullptr;
    auto created = std::make_unique<Lv2Ui> (*instance, write, controller, findFeature<LV2UI_Resize> (features, LV2_UI__resize),
                                            findFeature<LV2UI_Touch> (features, LV2_UI__touch));
    // URIDs are mapped before the options are applied, because applyOptions compares option keys
    // and types with them.
    created->mapUrids (findFeature<LV2_URID_Map> (features, LV2_URID__map));
    created->applyOptions (findFeature<LV2_Options_Option> (features, LV2_OPTIONS__options));
    // If embedding fails, the unique_ptr deletes the half-made UI and the host gets null.
    if (! created->attachTo (parent, widget))
        return nullptr;
    return created.release();
}

const void* extensionData (const char* uri)
{
    // The interfaces are static, so the pointers returned stay valid for every instance.
    static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle h) { return ui (h).idle(); } };
    // Options the host changes later (a window moved to another screen); nothing to report back.
    static const LV2_Options_Interface options {
        [] (LV2_Handle, LV2_Options_Option*) { return (uint32_t) LV2_OPTIONS_ERR_UNKNOWN; },
        [] (LV2_Handle h, const LV2_Options_Option* changed) { return (uint32_t) ui (h).applyOptions (changed); },
    };
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idle;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &options;
    return nullptr;
}
} // namespace

const LV2UI_Descriptor* uiDescriptor()
{
    // The URI string is static, so the raw pointer stored in the descriptor stays valid as long as
    // the descriptor does.
    static const juce::String uri = uiUri();
    static const LV2UI_Descriptor descriptor {
        uri.toRawUTF8(),
        instantiate,
        [] (LV2UI_Handle h) { delete static_cast<Lv2Ui*> (h); },
        [] (LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t protocol, const void* data) {
            ui (h).portEvent (port, size, protocol, data);
        },
        extensionData,
    };
    return &descriptor;
}

} // namespace Kestrune::Formats::Lv2
