#pragma once

#include <filesystem>
#include <string>
#include <vector>

// PEM files of a throwaway certificate authority and a server certificate signed by it.
struct StandinCertFiles {
    std::string caCert;
    std::string serverCert;
    std::string serverKey;
};

// Makes a new CA and a server certificate for the given DNS names and IPv4 addresses, written
// into the folder (file names start with prefix). Keys are made fresh on every call and never
// leave the folder. 1, or 0 when OpenSSL refuses.
int StandinMakeTestCertificates(const std::filesystem::path& folder, const std::vector<std::string>& dnsNames,
                                const std::vector<std::string>& ipAddresses, StandinCertFiles& files,
                                const std::string& prefix = "standin");
