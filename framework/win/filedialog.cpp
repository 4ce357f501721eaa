/*
 * Shows the system's file or folder dialog and keeps the chosen path. DoModal clears the last
 * path, then tries the item-based dialog; the classic one follows if that is not wanted or cannot
 * be created, but never for a folder picker. Both read the same filter through SplitFilter and
 * store the path in m_strPath, from which GetFileName takes the last part.
 */
#include "framework/win/filedialog.h"

#include <shobjidl.h>
#include <vector>
#include "framework/win/handles.h"
#include "framework/win/wnd.h"

namespace {

// "name|pattern|name|pattern||" split at '|' into its fields (the empty tail dropped).
std::vector<CString> SplitFilter(const CString& filter)
{
    std::vector<CString> fields;
    CString field;
    for (int i = 0; i < filter.GetLength(); ++i) {
        if (filter[i] == L'|') {
            // An empty field with another separator after it ends the list.
            if (field.IsEmpty() && i + 1 < filter.GetLength() && filter[i + 1] == L'|') break;
            fields.push_back(field);
            field.Empty();
        } else {
            field += filter[i];
        }
    }
    if (!field.IsEmpty()) fields.push_back(field);
    // Fields count in pairs. In "Text|*.txt||" the last '|' adds an empty third field, which is
    // dropped here, as is a name without a pattern.
    if (fields.size() % 2 != 0) fields.pop_back();
    return fields;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCWSTR lpszDefExt, LPCWSTR lpszFileName, DWORD dwFlags,
                         LPCWSTR lpszFilter, CWnd* pParentWnd, DWORD, BOOL bVistaStyle)
    : m_bOpen(bOpenFileDialog),
      m_strDefExt(lpszDefExt),
      m_strFileName(lpszFileName),
      m_strFilter(lpszFilter),
      m_dwFlags(dwFlags),
      m_pParentWnd(pParentWnd),
      m_bVistaStyle(bVistaStyle)
{}

HWND CFileDialog::Owner() const
{
    if (m_pParentWnd && m_pParentWnd->m_hWnd) return m_pParentWnd->m_hWnd;
    return ::GetActiveWindow();
}

CString CFileDialog::GetFileName() const
{
    int cut = -1;
    for (int i = 0; i < m_strPath.GetLength(); ++i)
        if (m_strPath[i] == L'\\' || m_strPath[i] == L'/') cut = i;
    return m_strPath.Mid(cut + 1);
}

INT_PTR CFileDialog::DoModal()
{
    // After a cancelled run the path is empty, not the one chosen before.
    m_strPath.Empty();
    if (m_bVistaStyle || m_bPickFolders) {
        bool available = false;
        int result = ShowItemDialog(&available);
        // Once the item-based dialog could be created its answer is final, so a cancel does not
        // bring up the classic one.
        if (available || m_bPickFolders) return result;
    }
    return ShowClassicDialog();
}

int CFileDialog::ShowItemDialog(bool* pAvailable)
{
    *pAvailable = false;
    // Declared first, so that it ends after every COM pointer below is released.
    CScopedCoInit com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    CScopedComPtr<IFileDialog> dialog;
    HRESULT hr = ::CoCreateInstance(m_bOpen ? CLSID_FileOpenDialog : CLSID_FileSaveDialog, nullptr,
                                    CLSCTX_INPROC_SERVER, IID_IFileDialog, dialog.ReceiveVoid());
    if (FAILED(hr) || !dialog) return IDCANCEL;
    *pAvailable = true;

    // fileTypes holds pointers into these strings, so fields must live until SetFileTypes has been
    // called.
    std::vector<CString> fields = SplitFilter(m_strFilter);
    std::vector<COMDLG_FILTERSPEC> fileTypes;
    for (size_t i = 0; i + 1 < fields.size(); i += 2)
        fileTypes.push_back({fields[i].GetString(), fields[i + 1].GetString()});
    if (!fileTypes.empty()) dialog->SetFileTypes(UINT(fileTypes.size()), fileTypes.data());
    if (!m_strDefExt.IsEmpty()) dialog->SetDefaultExtension(m_strDefExt);
    // For a folder picker m_strFileName is the starting folder, handled further down.
    if (!m_strFileName.IsEmpty() && !m_bPickFolders) dialog->SetFileName(m_strFileName);
    FILEOPENDIALOGOPTIONS options = 0;
    // Read first, so that the dialog's default options are kept and bits are just added.
    dialog->GetOptions(&options);
    // Limits the choice to items with a file system path, which GetDisplayName asks for below.
    options |= FOS_FORCEFILESYSTEM;
    if (m_dwFlags & OFN_FILEMUSTEXIST) options |= FOS_FILEMUSTEXIST;
    if (m_dwFlags & OFN_PATHMUSTEXIST) options |= FOS_PATHMUSTEXIST;
    if (m_dwFlags & OFN_OVERWRITEPROMPT) options |= FOS_OVERWRITEPROMPT;
    if (m_bPickFolders) options |= FOS_PICKFOLDERS;
    dialog->SetOptions(options);
    if (m_bPickFolders && !m_strFileName.IsEmpty()) {
        // The folder the picker starts in.
        CScopedComPtr<IShellItem> folder;
        if (SUCCEEDED(
                ::SHCreateItemFromParsingName(m_strFileName, nullptr, IID_IShellItem, folder.ReceiveVoid())))
            dialog->SetFolder(folder.Get());
    }
    // Show reports a cancel as a failure code, so cancel and error both end as IDCANCEL.
    if (FAILED(dialog->Show(Owner()))) return IDCANCEL;

    CScopedComPtr<IShellItem> item;
    if (FAILED(dialog->GetResult(item.Receive())) || !item) return IDCANCEL;
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return IDCANCEL;
    // The shell's buffer is the caller's to free, so the path is taken out first.
    m_strPath = path;
    ::CoTaskMemFree(path);
    return IDOK;
}

CFolderPickerDialog::CFolderPickerDialog(LPCWSTR lpszFolder, DWORD dwFlags, CWnd* pParentWnd, DWORD dwSize)
    : CFileDialog(TRUE, nullptr, lpszFolder, dwFlags, nullptr, pParentWnd, dwSize, TRUE)
{
    // Set after the base constructor, which has stored the folder as the file name. DoModal and
    // ShowItemDialog test this flag.
    m_bPickFolders = true;
}

int CFileDialog::ShowClassicDialog()
{
    // The filter as the classic dialog wants it: fields separated and ended by zeros.
    std::vector<wchar_t> filter;
    for (const CString& field : SplitFilter(m_strFilter)) {
        filter.insert(filter.end(), field.GetString(), field.GetString() + field.GetLength());
        filter.push_back(L'\0');
    }
    // The list must end with an extra zero after the last field's own. Two are added, so that a
    // list without fields also ends in a double zero.
    filter.push_back(L'\0');
    filter.push_back(L'\0');

    std::vector<wchar_t> file(4 * MAX_PATH, L'\0');
    // The buffer holds 4 * 260 = 1040 characters, so a name of up to 1039 leaves room for the
    // closing zero; a longer one is not prefilled.
    if (!m_strFileName.IsEmpty() && m_strFileName.GetLength() < int(file.size()))
        std::copy(m_strFileName.GetString(), m_strFileName.GetString() + m_strFileName.GetLength(),
                  file.begin());

    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = Owner();
    ofn.lpstrFilter = m_strFilter.IsEmpty() ? nullptr : filter.data();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
    // The hook and template flags are removed because the fields they refer to stay null in ofn.
    ofn.Flags = (m_dwFlags | OFN_EXPLORER) & ~DWORD(OFN_ENABLEHOOK | OFN_ENABLETEMPLATE);
    BOOL ok = m_bOpen ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
    // Zero means a cancel or an error, such as a path too long for the buffer; both give IDCANCEL.
    if (!ok) return IDCANCEL;
    m_strPath = file.data();
    return IDOK;
}
