// The test plug-ins report what happens to them through a function of the test program, which
// exports it (the test programs are linked with their symbols visible to loaded libraries).
#pragma once

extern "C" void QelTestRecord(const char* event);
