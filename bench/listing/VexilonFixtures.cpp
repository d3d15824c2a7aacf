// The imaging component's fixture generators, for making the benchmark's TIFF files.
#include "tests/platform/vexilon/Fixtures.cpp"
