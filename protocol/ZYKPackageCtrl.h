#pragma once

#include "foundation/MapCtrl.h"
#include "foundation/WinTypes.h"
#include "protocol/ZYKPackageParam.h"

#include <cstddef>
#include <cstdint>
#include <string>

// One package of the server protocol: a header (sender identity, command, status, reserved word,
// time stamp) and typed, named parameters. Pack writes the wire form "#ZYKPKG{" header, enciphered
// payload "}ZYKPKG$"; Unpack reads it back with every check of the format.
class CZYKPackageCtrl {
public:
    static constexpr size_t kHeaderSize = 112;
    static constexpr size_t kFrameSize = 120;  // header + end marker
    static constexpr size_t kSpareSize = 50;   // room for the cipher padding in a Pack buffer
    static constexpr size_t kIdentityMax = 34; // identity bytes in the header

    CZYKPackageCtrl();
    // Releases only the identity: the owner calls Clear and Uninit first.
    virtual ~CZYKPackageCtrl();
    CZYKPackageCtrl(const CZYKPackageCtrl&) = delete;
    CZYKPackageCtrl& operator=(const CZYKPackageCtrl&) = delete;

    int Init();
    // Deletes the map, not the parameters (Clear first).
    int Uninit();
    // Time := local now, command and status := 0.
    int ResetHeader();
    int Clear();
    int DeleteParams();

    int SetCommand(int command);
    int GetCommand() const { return m_Command; }
    int SetStatus(int status);
    int GetStatus() const { return m_Status; }
    int SetIdentity(std::wstring identity);
    std::wstring GetIdentity() const { return m_Identity; }
    int32_t GetReserved() const { return m_Reserved; }
    int SetTime(const SYSTEMTIME& time);
    SYSTEMTIME GetTime() const { return m_Time; }

    // 0 when not ready. SetString also gives 0, and changes nothing, for a text that code page 936
    // cannot carry: such a text is never sent as an empty one.
    int SetBool(std::wstring name, int value);
    int SetString(std::wstring name, std::wstring value);
    int SetDateTime(std::wstring name, const SYSTEMTIME& value);
    int SetType3(std::wstring name, uint32_t value);
    int SetType4(std::wstring name, uint32_t value);
    int SetType5(std::wstring name, uint32_t value);
    int SetInt(std::wstring name, int value);
    int SetFloat(std::wstring name, float value);
    int SetDouble(std::wstring name, double value);
    int SetInt64(std::wstring name, int64_t value);
    int SetBinary(std::wstring name, const void* data, size_t length);

    // 0 (output untouched) when not ready, absent, or of another type; GetString gives an empty
    // text and 1 for a parameter of another type.
    int GetBool(std::wstring name, int& value) const;
    int GetString(std::wstring name, std::wstring& value) const;
    int GetDateTime(std::wstring name, SYSTEMTIME& value) const;
    int GetInt(std::wstring name, int& value) const;
    int GetDouble(std::wstring name, double& value) const;
    // A pointer into the parameter's own copy, valid until the package is cleared or the
    // parameter replaced.
    int GetBinary(std::wstring name, const uint8_t*& data, size_t& length) const;

    // Inspection for stand-ins and tests: the number of parameters and the name and type of the
    // one at an index in wire order.
    int GetParamCount() const;
    int GetParamAt(int index, std::wstring& name, int& type) const;
    // The value bytes of a parameter as they go on the wire (numbers little-endian); 0 when absent.
    int GetParamBytes(std::wstring name, std::string& bytes) const;

    // With a null buffer: the size a buffer needs, in size, and 1. Otherwise writes the package and
    // its length into size; 0 for too small a buffer, a cipher failure, or an identity that does
    // not fit its 34 bytes of code page 936.
    int Pack(uint8_t* buffer, size_t bufferSize, size_t& size, int mode, std::wstring key) const;
    // Stamps the local time, zeroes command and status and reads the bytes; 0 for a mode other
    // than 0 with an empty key and for every failed check of the reader.
    int Unpack(const uint8_t* data, size_t length, std::wstring key, int mode);

private:
    int ParsePackage(const uint8_t* data, size_t length, const std::string& key, int mode);
    int ParseParams(const uint8_t* plain, size_t length, uint32_t count);
    CZYKPackageParam* Take(const std::wstring& name, int type);
    const CZYKPackageParam* Find(const std::wstring& name) const;
    int StoreNarrowString(const std::wstring& name, const std::string& value);

    int m_Ready = 0;
    std::wstring m_Identity;
    int32_t m_Reserved = 0;
    int32_t m_Command = 0;
    int32_t m_Status = 0;
    SYSTEMTIME m_Time{};
    CMapCtrl<std::wstring, CZYKPackageParam*>* m_Params = nullptr;
};
