#pragma once

#include <QtGlobal>

#include <memory>
#include <typeindex>

namespace forms {

// One Salva or Elimina of a record form, from the user's confirmation to the message of its end: made
// by the form for that step alone and handed to every hook of it, so that what a window learns in one
// hook and needs in a later one (the stored row's lock holder, a document's save under way) lives and
// dies with the step instead of in the window.
class RecordSave
{
public:
    enum class Step { Save, Delete };

    RecordSave(Step step, bool adding) : m_step(step), m_adding(adding) {}

    Step step() const { return m_step; }
    bool saving() const { return m_step == Step::Save; }
    // A save of a new row.
    bool adding() const { return m_adding; }

    // The window's own state of this step, made (value-initialised) on first use; a step holds one type.
    template<typename T>
    T &windowState()
    {
        if (!m_state) {
            m_state = std::make_shared<T>();
            m_type = typeid(T);
        }
        Q_ASSERT(m_type == typeid(T));
        return *static_cast<T *>(m_state.get());
    }
    // The window's state when a hook made it, else null.
    template<typename T>
    const T *findWindowState() const
    {
        return m_state && m_type == typeid(T) ? static_cast<const T *>(m_state.get()) : nullptr;
    }

private:
    Step m_step;
    bool m_adding;
    std::shared_ptr<void> m_state;
    std::type_index m_type = typeid(void);
};

} // namespace forms
