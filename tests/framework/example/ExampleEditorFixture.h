#pragma once

#include "tests/framework/example/ExampleInstance.h"
#include "tests/support/EditorFixture.h"

namespace Kestrune::Testing
{
/** The example product's editor on an example instance. */
using EditorFixture = EditorFixtureOf<ExampleInstance>;

} // namespace Kestrune::Testing
