#pragma once

// The maker's contacts that the information windows show: one place for all of them.
namespace MakerContacts {

// The interface documentation, written without a scheme.
inline constexpr const wchar_t* kDocumentAddress = L"www.brisqpay.com/Developer/Document/Index.html";
inline constexpr const wchar_t* kTechnicalMail = L"tech@brisqpay.com";
inline constexpr const wchar_t* kHotline = L"400-000-0000 转 8001";
inline constexpr const wchar_t* kBusinessPhone = L"400-000-0000 转 8002";
inline constexpr const wchar_t* kBusinessWeChat = L"BrisqPayBiz (添加时请注明商务合作)";
inline constexpr const wchar_t* kCompanyName = L"Brisq支付科技有限公司";
inline constexpr const wchar_t* kCopyright = L"Copyright 2026 Brisq支付 保留所有权利";

} // namespace MakerContacts
