#pragma once

#include "model/BaseAction.h"

#include <string>
#include <utility>
#include <vector>

// The texts of the SMS and mail notifications, built from a notice and the merchant's name.

// Each product as name "(x" quantity ")", joined by ","; null entries skipped; empty for no products.
std::wstring BuildNotifyProductText(const std::vector<TradeNotifyProduct*>* products);

// The SMS receivers for a template: the merchant's numbers (";" made ",") for the event's merchant
// template, the customer's mobile for its customer template, else none. refund: 1 for a refund.
std::wstring ChooseSmsReceivers(const std::wstring& templateCode, const std::wstring& phoneNumbers,
                                const std::wstring& customerMobile, int refund);
// The template parameters US, MN, QY, PN, TM (trade) or RM (refund), TN as NAME=value texts.
std::vector<std::wstring> BuildSmsTemplateItems(const std::wstring& customerMobile,
                                                const std::wstring& merchantName,
                                                const std::wstring& productText, double amount,
                                                const std::wstring& tradeNo, int refund);

// (name, address) of each receiver: the ";"-separated lists paired by position, a missing name
// becoming "unknown" + position (from 1); pairs with an empty name or address are left out.
std::vector<std::pair<std::wstring, std::wstring>> BuildMailReceivers(const std::wstring& names,
                                                                      const std::wstring& addresses);
// "<merchant>的<text>售出通知", or "...退款通知" for a refund.
std::wstring BuildMailSubject(const std::wstring& merchantName, const std::wstring& text, int refund);
// The body: the template with ${US}, ${MN}, ${QY}, ${PN}, ${TM} or ${RM}, ${TN} replaced in that order.
std::wstring FillMailTemplate(const std::wstring& bodyTemplate, const std::wstring& customerMobile,
                              const std::wstring& merchantName, const std::wstring& productText,
                              double amount, const std::wstring& tradeNo, int refund);
