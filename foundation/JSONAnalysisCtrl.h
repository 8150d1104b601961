#pragma once

#include <memory>
#include <string>

#include <json/json.h>

// Parses JSON replies and writes JSON texts over JsonCpp, on narrow text as the callers give it.
// Malformed input gives 0, never an exception. One thread at a time.
class CJSONAnalysisCtrl {
public:
    CJSONAnalysisCtrl();
    virtual ~CJSONAnalysisCtrl();
    CJSONAnalysisCtrl(const CJSONAnalysisCtrl&) = delete;
    CJSONAnalysisCtrl& operator=(const CJSONAnalysisCtrl&) = delete;

    // Releases the previous result first; an empty text gives 0 without parsing.
    int Parse(const std::string& jsonText);
    // Releases the reader and the root value; 1.
    int Free();
    // Indented, one member per line.
    std::string WriteStyled(const Json::Value& value);

    // The root value of the last parse, null when there is none; of no use when Parse gave 0.
    Json::Value* GetRoot() { return m_pRoot.get(); }

private:
    int m_bParsed = 0;
    std::string m_strText;
    std::unique_ptr<Json::Reader> m_pReader;
    std::unique_ptr<Json::Value> m_pRoot;
};
