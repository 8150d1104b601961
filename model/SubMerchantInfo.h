#pragma once

// The record class of a sub-merchant; the data model makes no instance of it.
class CSubMerchantInfo {
public:
    virtual ~CSubMerchantInfo() = default;
};
