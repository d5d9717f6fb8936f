#pragma once

#include "framework/formats/MessageThread.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace Kestrune::Formats
{
/** The plug-in's editor inside a window the host owns (an X11 window on Linux). The host's UI
    thread runs JUCE's messages while it exists. The editor changes its own size (the size
    menu); each change is reported through `onResize` so that the host can follow. */
class EmbeddedEditor : private juce::ComponentListener
{
public:
    using ResizeRequest = std::function<void (int width, int height)>;

    EmbeddedEditor (juce::AudioProcessor& processor, ResizeRequest onResize);
    ~EmbeddedEditor() override;

    /** Puts the editor into the host's window; false when there is no editor or no window. */
    bool attachTo (void* parentWindow);
    /** The editor's own window, for a host that embeds it itself. */
    void* nativeWindow() const;

    /** The size in the host's pixels: the editor's own size times the interface scale (the
        size menu scales every window) times the host's scale. */
    juce::Rectangle<int> size() const;

    /** The display scale the host reports (LV2 ui:scaleFactor, CLAP set_scale), drawn on top of
        the size menu's choice in place of the scale the desktop itself reports. Asks the host
        to follow once the editor is in its window; false (and nothing changes) for a scale
        outside [minHostScale, maxHostScale]. */
    bool setHostScale (double scale);
    static constexpr double minHostScale = 0.5;
    static constexpr double maxHostScale = 4.0;
    /** The host sets the size in its pixels (the editor keeps the nearest it allows). */
    void setSize (int width, int height);
    void setVisible (bool visible);

    /** Runs pending JUCE messages, and asks the host to follow when the size changed (the
        size menu); the host's idle or timer callback. */
    void dispatchMessages();

private:
    struct Frame : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    };

    void componentMovedOrResized (juce::Component&, bool moved, bool resized) override;
    /** The frame takes the editor's size as drawn, with the host's scale. */
    void fitFrame();
    void reportSize();

    HostDrivenMessages messages; // before the editor: JUCE's message thread is the host's from here on
    juce::AudioProcessor& processor;
    ResizeRequest onResize;
    Frame frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool applyingHostSize = false;
    double hostScale = 1.0;
    juce::Rectangle<int> reported;
};

} // namespace Kestrune::Formats
