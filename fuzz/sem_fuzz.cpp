// The elevation mesh reader (.SEM).
#include "fuzz.h"
#include "relief/sem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmsfuzz::expectReadOrRefuse([&] { (void)relief::parseSem(velmsfuzz::bytesOf(data, size)); });
    return 0;
}
