// A stand-in for a system library: it carries the library's file name and none of its functions,
// as a broken or foreign copy on the loader's path would.
extern "C" int calvora_stand_in() {
    return 0;
}
