// Trusts a certificate the way a Windows user does by hand: it goes into the
// current user's "Trusted Root Certification Authorities" store (ROOT).
//
//   trust_certificate.exe <certificate file, PEM or DER>
//
// Exit 0 once the certificate is in the store (also when it already was),
// 1 when the file cannot be read or the store refuses it.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the others build on it.
#include <cstdio>
#include <shellapi.h>
#include <string>
#include <vector>
#include <wincrypt.h>

namespace {

// The DER bytes of the first certificate in a PEM text, or the bytes as
// they are when they hold no PEM armour.
std::vector<BYTE> derOf(const std::string& file)
{
    std::vector<BYTE> der;
    if (file.find("-----BEGIN") == std::string::npos) {
        der.assign(file.begin(), file.end());
        return der;
    }
    DWORD size = 0;
    if (!CryptStringToBinaryA(file.c_str(), static_cast<DWORD>(file.size()),
                              CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return {};
    der.resize(size);
    if (!CryptStringToBinaryA(file.c_str(), static_cast<DWORD>(file.size()),
                              CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr))
        return {};
    der.resize(size);
    return der;
}

// The whole file; the path is taken as UTF-16, so that any user's folder
// name works whatever the ANSI code page.
std::string readFile(const wchar_t* path)
{
    std::string file;
    if (FILE* in = _wfopen(path, L"rb")) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            file.append(buffer, got);
        std::fclose(in);
    }
    return file;
}

} // namespace

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 2) {
        std::fprintf(stderr, "usage: trust_certificate <certificate file>\n");
        return 1;
    }
    const std::vector<BYTE> der = derOf(readFile(argv[1]));
    LocalFree(argv);
    if (der.empty()) {
        std::fprintf(stderr, "trust_certificate: no certificate in the file given\n");
        return 1;
    }
    HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
    if (!store) {
        std::fprintf(stderr, "trust_certificate: cannot open ROOT (%lu)\n", GetLastError());
        return 1;
    }
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                                        static_cast<DWORD>(der.size()),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    const DWORD error = GetLastError();
    CertCloseStore(store, 0);
    if (!added) {
        std::fprintf(stderr, "trust_certificate: the store refused the certificate (%lu)\n", error);
        return 1;
    }
    return 0;
}
