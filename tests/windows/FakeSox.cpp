// A stand-in for sox on Windows (a Linux sox cannot start inside wine): it
// appends the arguments it received, one a line, to the file HX_FAKE_SOX_LOG
// names, then either writes a PNG signature to the file after "-o" and exits
// 0, or, when HX_FAKE_SOX_EXIT is a non-zero status, leaves that file empty
// and exits with it (as a sox that failed half-way).
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (const char* log = std::getenv("HX_FAKE_SOX_LOG")) {
        if (std::FILE* f = std::fopen(log, "ab")) {
            for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
            std::fclose(f);
        }
    }
    const char* out = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-o") == 0) out = argv[i + 1];
    const char* failure = std::getenv("HX_FAKE_SOX_EXIT");
    const int status = failure ? std::atoi(failure) : 0;
    if (out) {
        if (std::FILE* f = std::fopen(out, "wb")) {
            if (status == 0) std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, f);
            std::fclose(f);
        }
    }
    return status;
}
