// test_codec_fixture.cpp - placeholder while the test is written.
#include <gtest/gtest.h>
#include "Fx.h"
#include <cstring>
static const bool Fx_Opt_default_c = true;
static const Fx_Colour Fx_Opt_default_d = Fx_Colour_green;
#define INIT(T) void Fx_##T##_init(Fx_##T *v) { std::memset(v, 0, sizeof *v); }
INIT(Ints) INIT(Int64) INIT(UInt64) INIT(Semi) INIT(SemiNeg) INIT(Unc) INIT(IntExt) INIT(Colour) INIT(Sparse) INIT(Single) INIT(EnumExt) INIT(Basics) INIT(Bits) INIT(Strings) INIT(Sub) INIT(Opt) INIT(ExtV1) INIT(ExtV2) INIT(ExtGroup) INIT(Lists) INIT(BoolList) INIT(Ch) INIT(ChExt) INIT(ChExtV1) INIT(Blob) INIT(Samples) INIT(Frame)
#include "Fx_codecs.inc"
TEST(CodecFixture, Builds) {}
