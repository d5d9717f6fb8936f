#pragma once

#include "framework/gui/BaseEditor.h"

namespace Kestrune
{
class MorvaneProcessor;

/** The Morvane panel: four switches, six knobs and the signal lamp on the device front. A
    right-button drag on GAIN or TRIM moves the other the opposite way by as many decibels. */
class MorvaneEditor : public BaseEditor
{
public:
    explicit MorvaneEditor (MorvaneProcessor& owner);
    ~MorvaneEditor() override;

private:
    void setLinked (bool linked);
};

} // namespace Kestrune
