#pragma once

#include <string>

// Small helpers shared by the network clients: address checks, name resolution, the multipart
// boundary, code page 936 conversion that reports failure, and the escaping that keeps a value
// from splitting a form, a request line or a quoted part header.

// Four non-empty runs of decimal digits joined by ".".
int IsIPv4TextNet(const std::wstring& text);
// The first IPv4 address of a host name, as dotted text; 0 when the name does not resolve.
int ResolveFirstIPv4(const std::wstring& host, std::wstring& ip);
// 32 random characters from the digits and the lower-case letters.
std::wstring MakeBoundaryText();
// 32 upper-case hexadecimal digits of a new random (version 4) GUID, without dashes.
std::wstring MakeGuidTextNet();
// The code page 936 bytes of a text; 0 when a character has no such form.
int ToCodePage936(const std::wstring& text, std::string& narrow);
// Percent-encodes "&", "=", "+", "%", CR and LF (and, in a request target, also control
// characters, space and "#"); every other byte stays as it is.
std::string EscapeFormText(const std::string& text, bool forTarget);
// Percent-encodes the double quote, CR and LF of a text that stands between quotes.
std::string EscapeQuotedText(const std::string& text);
// 1 when a header name or value holds no CR, LF or NUL.
int IsSafeHeaderText(const std::string& text);
// Reads a whole file; 0 when it cannot be read or is larger than 1 GiB.
int ReadWholeFileNet(const std::wstring& path, std::string& bytes);
// Splits a remote path at its last "\": the folder with its "\", the file name, and the
// extension after the file name's last ".".
void SplitRemotePath(const std::wstring& path, std::wstring& folder, std::wstring& name,
                     std::wstring& extension);
