// The imaging component's test fixture generators, built into this test program as well.
#include "platform/vexilon/Fixtures.cpp"
