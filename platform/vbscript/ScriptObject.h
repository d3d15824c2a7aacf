// Objects of the classes scripts define (Class ... End Class): their fields, and calls of
// their members by name, which the engine that made them runs. An object may outlive its
// engine's code (a host keeps it): once the engine is reset or gone, its members fail.
#pragma once

#include "platform/automation/Dispatch.h"
#include "platform/vbscript/Ast.h"

#include <memory>
#include <vector>

namespace sv::vbs {

class Engine;

// How an object reaches the engine that runs its class: cleared when that engine's code
// is dropped. It also lets go of what dying objects held one value at a time, so a long
// chain of objects (a linked list) does not nest a destructor per object.
struct EngineLink {
    explicit EngineLink(Engine* e) : engine(e) {}
    Engine* engine = nullptr;
    // Destroys the values, and what their destruction hands back here, in a loop.
    void Release(std::vector<automation::Variant>&& values) noexcept;

private:
    std::vector<automation::Variant> dying_;
    bool releasing_ = false;
};

class ScriptObject final : public automation::DispatchObject {
public:
    ScriptObject(std::shared_ptr<const ClassDef> cls, std::shared_ptr<EngineLink> link);
    // Runs Class_Terminate while the engine is there; its errors end only Class_Terminate.
    ~ScriptObject() override;
    ScriptObject(const ScriptObject&) = delete;
    ScriptObject& operator=(const ScriptObject&) = delete;

    const automation::TypeInfo& GetTypeInfo() const override { return class_->typeInfo; }
    automation::Variant Invoke(std::string_view name, automation::InvokeKind kind,
                               std::vector<automation::Variant>& args) override;
    const ClassDef& Class() const { return *class_; }

    std::vector<automation::Variant> fields;

private:
    std::shared_ptr<const ClassDef> class_;
    std::shared_ptr<EngineLink> link_;
};

// What GetRef gives: a script procedure called as the object's default member
// (`Set f = GetRef("Handler")` then `f(1, 2)`).
class ProcRef final : public automation::DispatchObject {
public:
    ProcRef(const ProcDef& proc, std::shared_ptr<EngineLink> link) : proc_(proc), link_(std::move(link)) {}
    const automation::TypeInfo& GetTypeInfo() const override;
    automation::Variant Invoke(std::string_view name, automation::InvokeKind kind,
                               std::vector<automation::Variant>& args) override;

private:
    const ProcDef& proc_;
    std::shared_ptr<EngineLink> link_;
};

}  // namespace sv::vbs
