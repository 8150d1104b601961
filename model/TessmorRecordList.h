#pragma once

#include "protocol/NetProtocol_TessmorServer.h"

#include <vector>

// The owner of the records of one cloud list reply: the engine fills Items() and the records are
// freed when the list ends.
template <class Record> class CTessmorRecordList {
public:
    CTessmorRecordList() = default;
    ~CTessmorRecordList() { Free(); }
    CTessmorRecordList(const CTessmorRecordList&) = delete;
    CTessmorRecordList& operator=(const CTessmorRecordList&) = delete;

    std::vector<Record*>& Items() { return m_records; }
    const std::vector<Record*>& Items() const { return m_records; }
    void Free() { CNetProtocol_TessmorServer::FreeRecords(m_records); }

private:
    std::vector<Record*> m_records;
};
