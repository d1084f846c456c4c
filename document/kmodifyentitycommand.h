#pragma once
// The one undoable edit of the drawing: the entities it takes out of the store and those it
// puts in. The command shares the entity objects with the store, so undo and redo bring back
// the same objects. Created and pushed onto the edit hub on the GUI thread.

#include "entity/kentity.h"

#include <QList>
#include <QUndoCommand>

class KModifyEntityCommand : public QUndoCommand {
public:
    KModifyEntityCommand(const QList<KEntityHandle>& removed, const QList<KEntityHandle>& added, const QString& text,
                         QUndoCommand* parent = nullptr);
    ~KModifyEntityCommand() override;

    void undo() override;
    void redo() override;

    const QList<KEntityHandle>& removed() const { return m_removed; }
    const QList<KEntityHandle>& added() const { return m_added; }

private:
    QList<KEntityHandle> m_removed;
    QList<KEntityHandle> m_added;
};
