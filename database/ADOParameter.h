#pragma once

#include "database/ErrorCtrl.h"
#include "database/OdbcHelpers.h"

#include <memory>

// One parameter of a command, bound to the parameter that a create or a lookup gave.
class CADOParameter {
public:
    CADOParameter();
    virtual ~CADOParameter();
    CADOParameter(const CADOParameter&) = delete;
    CADOParameter& operator=(const CADOParameter&) = delete;

    void AttachComObject(std::shared_ptr<CADOParameterData> parameter) { m_parameter = std::move(parameter); }
    std::shared_ptr<CADOParameterData> GetComObject() const { return m_parameter; }
    // 0 for NULL; output values are there after the command ran.
    int GetInt(int& value);
    CErrorCtrl* GetErrorCtrl() { return m_error.get(); }

private:
    std::shared_ptr<CADOParameterData> m_parameter;
    std::unique_ptr<CErrorCtrl> m_error;
};
