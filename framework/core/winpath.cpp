#include "framework/core/winpath.h"

#include <string>
#include <vector>

namespace {

bool IsLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

wchar_t Upper(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? wchar_t(c - L'a' + L'A') : c;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

// An absolute path cut at its root: "C:" or "\\server\share" (unc), and the steps
// after it, "." and ".." already resolved.
struct RootedPath {
    std::wstring root;
    bool unc = false;
    std::vector<std::wstring> steps;

    // Follows the '\'-separated steps of `rest`.
    void Walk(const std::wstring& rest)
    {
        size_t start = 0;
        while (start <= rest.size()) {
            size_t end = rest.find(L'\\', start);
            if (end == std::wstring::npos) end = rest.size();
            const std::wstring step = rest.substr(start, end - start);
            if (step == L"..") {
                if (!steps.empty()) steps.pop_back();
            } else if (!step.empty() && step != L".") {
                steps.push_back(step);
            }
            start = end + 1;
        }
    }

    std::wstring Extended() const
    {
        std::wstring out = unc ? L"\\\\?\\UNC\\" + root.substr(2) : L"\\\\?\\" + root;
        if (steps.empty()) return out + L"\\";
        for (const std::wstring& step : steps) out += L"\\" + step;
        return out;
    }
};

// Cuts an absolute path (separators already '\') at its root; false when it is not
// absolute. An extended-form path is read back to its plain form first.
bool CutAtRoot(std::wstring path, RootedPath& out)
{
    if (StartsWith(path, L"\\\\?\\UNC\\"))
        path = L"\\\\" + path.substr(8);
    else if (StartsWith(path, L"\\\\?\\"))
        path = path.substr(4);
    out = RootedPath();
    if (path.size() >= 3 && IsLetter(path[0]) && path[1] == L':' && path[2] == L'\\') {
        out.root = path.substr(0, 2);
        out.Walk(path.substr(3));
        return true;
    }
    if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\') {
        // "\\server\share": the share belongs to the root, so ".." stops below it.
        size_t server = path.find(L'\\', 2);
        size_t share = server == std::wstring::npos ? std::wstring::npos : path.find(L'\\', server + 1);
        out.unc = true;
        out.root = path.substr(0, share);
        if (share != std::wstring::npos) out.Walk(path.substr(share + 1));
        return true;
    }
    return false;
}

}  // namespace

CString ExtendedLengthPath(const CString& path, const CString& currentDir)
{
    std::wstring p = path.str();
    if (p.empty()) return CString();
    if (StartsWith(p, L"\\\\?\\") || StartsWith(p, L"\\\\.\\")) return path;
    for (wchar_t& c : p)
        if (c == L'/') c = L'\\';
    if (StartsWith(p, L"\\\\?\\") || StartsWith(p, L"\\\\.\\")) return CString(p);

    RootedPath rooted;
    if (CutAtRoot(p, rooted)) return CString(rooted.Extended());

    std::wstring dir = currentDir.str();
    for (wchar_t& c : dir)
        if (c == L'/') c = L'\\';
    RootedPath base;
    const bool haveBase = CutAtRoot(dir, base);
    if (p.size() >= 2 && IsLetter(p[0]) && p[1] == L':') {
        // "D:dir": after the current directory when it is on drive D.
        if (!haveBase || base.unc || Upper(base.root[0]) != Upper(p[0])) {
            base = RootedPath();
            base.root = p.substr(0, 2);
        }
        base.Walk(p.substr(2));
        return CString(base.Extended());
    }
    if (!haveBase) return CString();
    if (p[0] == L'\\') base.steps.clear();  // "\dir": from the root of the current drive
    base.Walk(p);
    return CString(base.Extended());
}
