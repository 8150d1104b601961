#pragma once

#include "database/ErrorCtrl.h"
#include "database/OdbcHelpers.h"

#include <memory>
#include <string>
#include <vector>

class CADOParameter;

// The parameter collection of one command, in the order the parameters were appended.
class CADOParameters {
public:
    CADOParameters();
    virtual ~CADOParameters();
    CADOParameters(const CADOParameters&) = delete;
    CADOParameters& operator=(const CADOParameters&) = delete;

    void AttachComObject(std::vector<std::shared_ptr<CADOParameterData>>* parameters) {
        m_parameters = parameters;
    }
    int Append(CADOParameter* parameter);
    // Names compare without regard to ASCII case. Null for a name not in the collection.
    CADOParameter* GetItemByName(std::wstring name);
    CErrorCtrl* GetErrorCtrl() { return m_error.get(); }

private:
    std::vector<std::shared_ptr<CADOParameterData>>* m_parameters = nullptr;
    std::unique_ptr<CADOParameter> m_parameter;
    std::unique_ptr<CErrorCtrl> m_error;
};
