// One edit of the pieces, as a step of the editor's undo history: the
// pieces before and after it. A drag of a boundary is one step however
// many moves it makes.
#pragma once

#include "PlanEdits.h"

#include <QUndoCommand>
#include <vector>

class TPiecesModel;

class TEditPlanCommand : public QUndoCommand {
public:
  // Drag is the number of the drag this move belongs to, 0 for an edit of
  // its own.
  TEditPlanCommand(TPiecesModel& Model, std::vector<TMarkedPiece> Before, std::vector<TMarkedPiece> After,
                   const QString& Text, int Drag = 0);

  void undo() override;
  void redo() override;
  int id() const override;
  bool mergeWith(const QUndoCommand* Other) override;

private:
  TPiecesModel& FModel;
  std::vector<TMarkedPiece> FBefore;
  std::vector<TMarkedPiece> FAfter;
  int FDrag;
};
