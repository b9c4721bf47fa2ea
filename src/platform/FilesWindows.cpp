/*
 * Tries each name in the ANSI code page first and, when that fails, one wide name built by
 * OtherName. The attribute check and the open use the same two names in the same order. An empty
 * wide name means there is no second reading, and the first failure stands.
 */
#include "platform/Files.h"

#include <cstring>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace hx::platform {
namespace {

bool HasByteAbove127(const char* text) {
    for (; *text; ++text)
        if (static_cast<unsigned char>(*text) > 127) return true;
    return false;
}

// text in code page, wide; empty when it is not valid there.
std::wstring Widen(const char* text, UINT codePage) {
    const int length = static_cast<int>(std::strlen(text));
    // Without this flag malformed UTF-8 would be converted with replacement characters, and
    // OtherName could not tell it from valid text.
    const DWORD flags = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
    const int n = ::MultiByteToWideChar(codePage, flags, text, length, nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(codePage, flags, text, length, wide.data(), n);
    return wide;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

// The wide name to try when the name as given failed; empty when there is
// none other than the name as given.
std::wstring OtherName(const char* path) {
    if (!path || !*path) return {};
    // The bytes C3 A9 read as UTF-8, while a lone E9 is invalid there and keeps its ANSI reading.
    const bool utf8 = HasByteAbove127(path) && !Widen(path, CP_UTF8).empty();
    std::wstring wide = Widen(path, utf8 ? CP_UTF8 : CP_ACP);
    if (wide.empty()) return {};
    if (StartsWith(wide, L"\\\\?\\")) {
        // Verbatim: the system leaves "/" as it is, so scripts' separators are made "\".
        if (wide.find(L'/') == std::wstring::npos) return {};
        for (wchar_t& c : wide)
            if (c == L'/') c = L'\\';
        return wide;
    }
    const DWORD n = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return utf8 ? wide : std::wstring();
    std::wstring full(n, L'\0');
    const DWORD written = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n) return utf8 ? wide : std::wstring();
    full.resize(written);
    // MAX_PATH (260) counts the terminator, so 259 characters still fit. An ANSI name this short
    // would only repeat the attempt that failed.
    if (full.size() < MAX_PATH) return utf8 ? wide : std::wstring();
    // Too long for the plain form: the \\?\ form takes up to 32767 characters.
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool Attributes(const char* path, WIN32_FILE_ATTRIBUTE_DATA& data) {
    if (!path) return false;
    if (::GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return true;
    const std::wstring other = OtherName(path);
    return !other.empty() && ::GetFileAttributesExW(other.c_str(), GetFileExInfoStandard, &data);
}

}  // namespace

bool IsRegularFile(const char* path) {
    std::uint64_t size = 0;
    return RegularFileSize(path, size);
}

bool RegularFileSize(const char* path, std::uint64_t& size) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!Attributes(path, data) || (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return false;
    // Widened before the shift, since a DWORD has only 32 bits: high 1 and low 0 give 4294967296.
    size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

std::FILE* OpenFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    if (std::FILE* file = std::fopen(path, mode)) return file;
    const std::wstring other = OtherName(path);
    if (other.empty()) return nullptr;
    const std::wstring wideMode = Widen(mode, CP_ACP);
    return wideMode.empty() ? nullptr : ::_wfopen(other.c_str(), wideMode.c_str());
}

bool OpensAsGiven(const char* path) {
    if (!path) return true;
    if (std::FILE* file = std::fopen(path, "rb")) {
        std::fclose(file);
        return true;
    }
    // A short ASCII name that does not open still gives true, so the caller's library reports the
    // failure itself.
    return OtherName(path).empty();
}

}  // namespace hx::platform
