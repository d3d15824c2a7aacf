/*
 * Lets script-defined objects and procedure references be called like other automation objects, by
 * passing each call to the engine behind a shared EngineLink. The link can outlive the engine, so
 * its pointer is checked before each use. Dying objects hand their fields to the same link.
 */
#include "platform/vbscript/ScriptObject.h"

#include "platform/vbscript/Engine.h"

#include "foundation/SvError.h"

namespace sv::vbs {

// `fields` is declared before class_, so it is sized from cls before cls is moved away; swapping
// those members would break this.
ScriptObject::ScriptObject(std::shared_ptr<const ClassDef> cls, std::shared_ptr<EngineLink> link)
    : fields(cls->fields.size()), class_(std::move(cls)), link_(std::move(link)) {}

ScriptObject::~ScriptObject() {
    // Runs before the fields are released, so Class_Terminate can still use them.
    if (class_->terminate && link_->engine) link_->engine->Terminate(*this);
    link_->Release(std::move(fields));
}

void EngineLink::Release(std::vector<automation::Variant>&& values) noexcept {
    for (automation::Variant& v : values) {
        if (!v.IsObject() && !v.IsArray()) continue;
        try {
            dying_.push_back(std::move(v));
        } catch (...) {
            v = automation::Variant();  // no room to defer it: let it go here
        }
    }
    // For a chain A, B, C, destroying A's field ends B, whose nested call only queues C and
    // returns; the outer loop then destroys C.
    if (releasing_) return;  // an outer call is draining the list
    releasing_ = true;
    while (!dying_.empty()) {
        // Taken off the list before it dies, because its destructor may append to dying_.
        automation::Variant last = std::move(dying_.back());
        dying_.pop_back();
    }
    releasing_ = false;
}

automation::Variant ScriptObject::Invoke(std::string_view name, automation::InvokeKind kind,
                                         std::vector<automation::Variant>& args) {
    if (!link_->engine) automation::RaiseVbError(err::kObjectRequired);
    Engine& engine = *link_->engine;
    // With a script running, ScriptError passes through unconverted, keeping its line and name.
    if (engine.Running()) return engine.InvokeMember(*this, name, kind, args);
    // A host's call: the error reaches it as any object's error does.
    try {
        return engine.InvokeMember(*this, name, kind, args);
    } catch (const ScriptError& e) {
        RaiseError(e.number, e.source, e.description);
    }
}

const automation::TypeInfo& ProcRef::GetTypeInfo() const {
    static const automation::TypeInfo info{"Object", "{7C2E41A4-5D3B-4F19-8B6E-2A9D0C4E7F11}", nullptr, {}, {}};
    return info;
}

automation::Variant ProcRef::Invoke(std::string_view name, automation::InvokeKind kind,
                                    std::vector<automation::Variant>& args) {
    // Only the unnamed default member can be called, and it cannot be assigned to.
    if (!name.empty() || kind == automation::InvokeKind::PropertyLet || kind == automation::InvokeKind::PropertySet)
        automation::RaiseVbError(err::kNoSuchMember);
    if (!link_->engine) automation::RaiseVbError(err::kObjectRequired);
    Engine& engine = *link_->engine;
    if (engine.Running()) return engine.CallRef(proc_, args);
    try {
        return engine.CallRef(proc_, args);
    } catch (const ScriptError& e) {
        RaiseError(e.number, e.source, e.description);
    }
}

}  // namespace sv::vbs
