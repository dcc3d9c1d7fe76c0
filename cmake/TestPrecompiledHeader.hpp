// Precompiled once for every group of test programs built with the same settings (tests/CMakeLists.txt):
// GoogleTest besides what the libraries' precompiled header holds.
#pragma once

#include <gtest/gtest.h>

#include "PrecompiledHeader.hpp"
