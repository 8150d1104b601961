#pragma once

#include "foundation/WinTypes.h"

#include <cstdint>

// The list records of the cloud server's list replies. Each is a plain, fixed-size structure that a
// list parser allocates zero-filled with calloc and fills by position from one record text; the
// caller owns it and releases it with free. Text arrays hold at most capacity - 1 characters: a
// longer field text is cut.

// One merchant of the merchant list (nine fields; the list carries no keys).
struct TessmorServer_MerchantInfo {
    wchar_t MerchantID[50];
    wchar_t MerchantName[50];
    wchar_t MerchantDesc[200];
    wchar_t MerchantType[20];
    wchar_t MerchantPhone[20];
    wchar_t MerchantEmail[50];
    wchar_t MerchantAddress[200];
    wchar_t MerchantCreditCode[50];
    wchar_t MerchantPrivateKey[2048];
    wchar_t MerchantPublicKey[1024];
    uint32_t MerchantTrailingNumber;
};

// One product (seven fields).
struct TessmorServer_ProductInfo {
    wchar_t ProductLeadText[50];
    wchar_t ProductID[50];
    wchar_t ProductName[50];
    wchar_t ProductDesc[200];
    float ProductPrice;
    wchar_t ProductParam[50];
    int ProductStatus;
};

// One promotion (nine fields).
struct TessmorServer_PromotionInfo {
    wchar_t PromotionID[50];
    wchar_t PromotionName[200];
    uint32_t PromotionPriority;
    SYSTEMTIME PromotionBeginTime;
    SYSTEMTIME PromotionEndinTime;
    wchar_t PromotionCondition[500];
    float PromotionDiscount;
    int PromotionStatus;
    wchar_t PromotionTrailText[50];
};

// One profit-sharing rule (eight fields).
struct TessmorServer_TradeSettleInfo {
    wchar_t TradeSettleID[50];
    wchar_t TradeSettleName[50];
    wchar_t TradeSettleDesc[100];
    wchar_t TradeSettleCondition[500];
    int TradeSettlePayMethod;
    wchar_t TradeSettleRecvConfig[500];
    int TradeSettleStatus;
    wchar_t TradeSettleTrailText[50];
};

// One mail notification action (17 fields).
struct TessmorServer_MailActionInfo {
    int MailActionInfoID;
    wchar_t MailActionName[50];
    int MailActionStep;
    int MailActionPriority;
    int MailActionStatus;
    wchar_t MailServerProtocol[50];
    wchar_t MailServerIP[50];
    int MailServerPort;
    wchar_t MailServerUserName[50];
    wchar_t MailServerUserPass[50];
    wchar_t MailSenderName[50];
    wchar_t MailSenderAddress[100];
    wchar_t MailRecverName[100];
    wchar_t MailRecverAddress[200];
    wchar_t MailTitle[100];
    wchar_t MailContent[300];
    wchar_t MailTrailText[50];
};

// One HTTP callback action (17 fields).
struct TessmorServer_HttpActionInfo {
    int HttpActionInfoID;
    wchar_t HttpActionName[50];
    int HttpActionStep;
    int HttpActionPriority;
    int HttpActionStatus;
    wchar_t HttpServerProtocol[50];
    wchar_t HttpServerIP[50];
    int HttpServerPort;
    wchar_t HttpServerUserName[50];
    wchar_t HttpServerUserPass[50];
    wchar_t HttpAction[300];
    int HttpSignMode;
    int HttpFormat;
    wchar_t HttpBodyInfo[300];
    int HttpTryMaxCount;
    int HttpTryInterval;
    wchar_t HttpTrailText[50];
};

// One SMS notification action (12 fields).
struct TessmorServer_SmsgActionInfo {
    int SmsgActionInfoID;
    wchar_t SmsgActionName[50];
    int SmsgActionStep;
    int SmsgActionPriority;
    int SmsgActionStatus;
    wchar_t SmsgPhoneNumber[100];
    wchar_t SmsgTemplateCode[50];
    wchar_t SmsgPreviewText[200];
    wchar_t SmsgSignName[50];
    wchar_t SmsgCondition[100];
    wchar_t SmsgCustomParam[200];
    wchar_t SmsgTrailText[50];
};

// One item of the public service configuration (four fields).
struct TessmorServer_ServiceConfigInfo {
    uint32_t ServiceConfigID;
    wchar_t ServiceConfigName[50];
    wchar_t ServiceConfigValue[300];
    int ServiceConfigStatus;
};

// One service package on offer (twelve fields). The console finds a package by its key and reads
// its name, price and the operator's pay-page merchant and product.
struct TessmorServer_ServicePackageInfo {
    uint32_t ServicePackageID;
    wchar_t ServicePackageName[50];
    wchar_t ServicePackageDesc[100];
    double ServicePackagePrice;
    wchar_t PackageText5[50];
    wchar_t PackageText6[300];
    wchar_t ServicePackageKey[100];
    wchar_t PackageText8[200];
    uint32_t PackageNumber9;
    int PackageFlag10;
    wchar_t ServicePackagePayMerchantID[50];
    wchar_t ServicePackagePayProductID[50];
};

// One task order of the account (six fields). Type 0 is a qualification task, 1 a deployment task.
struct TessmorServer_TaskOrderInfo {
    wchar_t TaskOrderNo[50];
    SYSTEMTIME TaskOrderTime;
    uint32_t TaskOrderStatus;
    wchar_t TaskOrderPackageKey[50];
    uint32_t TaskOrderType;
    uint32_t TaskInfoID;
};
