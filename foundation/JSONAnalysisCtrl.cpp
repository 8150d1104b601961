/*
 * Wraps a JsonCpp reader and the value tree it fills; each Parse or Free destroys the earlier
 * tree, so pointers taken from GetRoot before it must not be used afterwards.
 */
#include "foundation/JSONAnalysisCtrl.h"

#include <exception>

CJSONAnalysisCtrl::CJSONAnalysisCtrl() = default;

CJSONAnalysisCtrl::~CJSONAnalysisCtrl() {
    Free();
}

int CJSONAnalysisCtrl::Parse(const std::string& jsonText) {
    Free();
    if (jsonText.empty()) {
        return 0;
    }
    m_strText = jsonText;
    m_pReader = std::make_unique<Json::Reader>();
    m_pRoot = std::make_unique<Json::Value>();
    try {
        // A failed read leaves m_pRoot allocated, so only the result tells failure, not GetRoot.
        m_bParsed = m_pReader->parse(m_strText, *m_pRoot) ? 1 : 0;
    } catch (const std::exception&) {
        // JsonCpp throws when the nesting runs past its stack limit.
        m_bParsed = 0;
    }
    return m_bParsed;
}

int CJSONAnalysisCtrl::Free() {
    m_pRoot.reset();
    m_pReader.reset();
    m_bParsed = 0;
    return 1;
}

std::string CJSONAnalysisCtrl::WriteStyled(const Json::Value& value) {
    Json::StyledWriter writer;
    return writer.write(value);
}
