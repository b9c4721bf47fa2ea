// What key-values text needs before anything is parsed, brought up in the
// module's order: the process's string table (g_KeyValuesSystem), then the
// escape tables; with a console table, the host console connected so parse
// messages print. The module's load, hxhost's own copy of the core, test
// fixtures, benchmarks and fuzzers all start key-values through this.
#pragma once

namespace hx {

class KeyValuesRuntime {
public:
    // A string table already live (another runtime's) is used, not rebuilt.
    explicit KeyValuesRuntime(void* consoleTable = nullptr);
    // Tears the string table down if this runtime built it: every tree
    // must be destroyed by then.
    ~KeyValuesRuntime();
    KeyValuesRuntime(const KeyValuesRuntime&) = delete;
    KeyValuesRuntime& operator=(const KeyValuesRuntime&) = delete;

private:
    bool m_ownsStringTable = false;
};

}  // namespace hx
