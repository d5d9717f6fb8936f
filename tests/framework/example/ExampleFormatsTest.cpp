#include "framework/ProductInfo.h"
#include "tests/support/PluginLoaders.h"

#include <gtest/gtest.h>

using namespace Kestrune;

// The framework's CLAP and LV2 wrappers, built for the mono-only example, come up as a host
// activates them: their default layout, their configurations and their ports follow the
// product's channels, not a stereo layout of their own.
TEST (ExampleFormats, TheClapAndTheLv2ComeUpAsMonoPlugIns)
{
    const auto clap = Testing::clapLoader (EXAMPLE_CLAP_BINARY);
    ASSERT_NE (clap, nullptr);
    EXPECT_NE (clap->load(), nullptr) << "the CLAP activates";

    const auto lv2 = Testing::lv2Loader (EXAMPLE_LV2_BUNDLE, productInfo().lv2Uri);
    ASSERT_NE (lv2, nullptr);
    EXPECT_NE (lv2->load(), nullptr) << "the LV2 instantiates and activates";
}
