// The kitchen suites that bind fixed loopback ports, each run alone under the port lock.
#include <gtest/gtest.h>

#include "Games/Tamsek/Tests/SuiteHarness.h"

TEST(LockedSuite, WireCodec) { Tamsek::Tests::RunAlone("WireCodec", 36); }

using Tamsek::Tests::SessionSuite;
TEST_F(SessionSuite, Rendezvous) { Tamsek::Tests::RunAlone("Rendezvous", -1); }
