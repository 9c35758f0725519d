#pragma once
// A publisher key pair made for the tests alone with
//   openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256
// and signatures OpenSSL made with it (openssl dgst -sha256 -sign), so that
// the Windows build proves CNG verifies what OpenSSL signs.
#include "Base64.h"

#include <string>

namespace testkeys {

inline constexpr char kPrivateKeyPem[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgiPNIrRcLVNru2GFN\n"
    "UicgWLoVnae86de9zIT70PNSx/yhRANCAATtoTIixct2e3T24FZXd6p9JWSnjSac\n"
    "t2zlMJRIY7LZqKbJbtp1W4YOXDhUdAzXSSSE6VkYAyFaI5P0KzRQQ+4P\n"
    "-----END PRIVATE KEY-----\n";

// openssl pkey -pubout -outform DER | base64 -w0
inline constexpr char kPublicKey[] =
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE7aEyIsXLdnt09uBWV3eqfSVkp40mnLds5TCUSGOy2aimyW7adVuGDlw4VHQM10kkhOlZGAMhWiOT"
    "9Cs0UEPuDw==";
// Another key's public half.
inline constexpr char kOtherPublicKey[] =
    "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAEE65cdbN6oTetMmyZD1lV7rh7d9HHQKhZkpoXEmXB3h3PrO0e3BlNH0K/cnKUMLdQ6Adn0rDhBh5H"
    "di0PlxMOgA==";

inline constexpr char kSignedPayload[] =
    "{\"format\":1,\"version\":\"1.2.0\",\"manifest\":\"manifests/1.2.0-b94d27b9934d3e08.manifest\",\"size\":4096,"
    "\"sha256\":\"b94d27b9934d3e08a52e52d7da7dabfac484efe37a5380ee9088f7ace2efcde9\"}";
// Base64 DER signatures of kSignedPayload: s with a leading zero byte, both
// of 32 bytes, and r of 31 bytes.
inline constexpr const char* kPayloadSignatures[] = {
    "MEUCIDiLOel22VBmFs8oeXFnl21Lmp9rGcXGzgBh3+Tl8oPyAiEA4UAHl/DpREqWygDr5uVXYqiIpA2NnE8VX4TNMQL4dHo=",
    "MEQCIGG4hIlYzkwOLm73YH9JDc2xyx/1EoRF+q63nxPv1nbPAiBQ+t7tRtddYY8JmDVAbZz+gSOAxAPxfDuopN6AZhQIOg==",
    "MEMCH0cPtC19fos9wY1fcdsFmtV2HQ5LtQRoRXhYE4qb6iYCICljNeto2zlu+mAkeGEVvjF84qpf9SBkYfl15GGAPixf",
};

// The bytes of one of the base64 texts above.
inline std::string DerOf(const char* base64) {
    std::string der;
    chunkstore::Base64Decode(base64, der);
    return der;
}

}  // namespace testkeys
