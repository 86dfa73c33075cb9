// velms-regsvr LIBRARY PROGRAM_FOLDER [-u]: loads a library and runs its self-registration
// (DllRegisterServer, or DllUnregisterServer with -u) for the program folder. The build runs it
// after linking each library that registers classes.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "-u") != 0)) {
        std::fprintf(stderr, "usage: %s LIBRARY PROGRAM_FOLDER [-u]\n", argv[0]);
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "%s: %s\n", argv[0], dlerror());
        return 1;
    }
    const char* name = argc == 4 ? "DllUnregisterServer" : "DllRegisterServer";
    auto entry = reinterpret_cast<int (*)(const char*)>(dlsym(lib, name));
    if (!entry) {
        std::fprintf(stderr, "%s: %s has no %s\n", argv[0], argv[1], name);
        return 1;
    }
    return entry(argv[2]) == 0 ? 0 : 1;
}
