/*
 * Compares the owner SID in the file's security descriptor with the user SID in the current
 * process's token. Any failed Windows call yields false, not an error.
 */
#include "FileOwner.h"

#include <windows.h>

#include <aclapi.h>

#include <memory>
#include <string>

namespace login {

// The file's owner SID against the SID of the process's user. Not built on Linux.
bool isOwnedByCurrentUser(const QFileInfo& file) {
    const std::wstring path = file.absoluteFilePath().toStdWString();
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    // The descriptor holds the memory that owner points into, so it must live until EqualSid
    // below.
    const std::unique_ptr<void, decltype(&LocalFree)> ownedDescriptor(descriptor, &LocalFree);

    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    const std::unique_ptr<void, decltype(&CloseHandle)> ownedToken(token, &CloseHandle);
    DWORD size = 0;
    // A sizing call with no buffer: it only reports in size the bytes TokenUser needs.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<unsigned char[]> user(new unsigned char[size]);
    if (!GetTokenInformation(token, TokenUser, user.get(), size, &size))
        return false;
    return EqualSid(owner, reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid) != FALSE;
}

} // namespace login
