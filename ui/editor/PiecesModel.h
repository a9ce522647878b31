// The pieces the editor is to write, as rows of its table: number, start,
// end, length, title, artist, gain and the file name each will be written
// under.
// The model holds the plan and its undo history: every edit, from the
// table, the views or the menus, is one step that Undo takes back. The rows
// keep the file's order; the table is never sorted otherwise.
#pragma once

#include "PlanEdits.h"
#include "names.h"
#include "splitplan.h"

#include <QAbstractTableModel>
#include <QUndoStack>
#include <map>
#include <optional>
#include <string>
#include <vector>

class TPiecesModel : public QAbstractTableModel {
  Q_OBJECT
public:
  enum TColumn {
    NumberColumn,
    StartColumn,
    EndColumn,
    LengthColumn,
    TitleColumn,
    ArtistColumn,
    GainColumn,
    FileColumn
  };
  static constexpr int ColumnCount = FileColumn + 1;
  // Of the start, end and length columns: the position in samples; of the
  // gain column: its steps.
  static constexpr int SampleRole = Qt::UserRole;

  explicit TPiecesModel(QObject* Parent = nullptr);

  // A new source: one piece, the whole of it, and no history.
  void SetSource(const TSourceClock& Clock, const std::string& SourceBaseName);
  // The same audio under a source opened anew: the pieces and their
  // history stay.
  void SetClock(const TSourceClock& Clock) { FClock = Clock; }
  const TSourceClock& Clock() const { return FClock; }
  const std::vector<TMarkedPiece>& Pieces() const { return FPieces; }
  std::vector<TBoundary> Boundaries() const { return BoundariesOf(FPieces); }
  QUndoStack& UndoStack() { return FUndo; }

  // The naming of the files and what their tags say of the album.
  void SetNaming(const std::string& NameTemplate, const TAlbum& Album);
  const TAlbum& Album() const { return FAlbum; }
  // The name piece Row is written under, empty while the template is wrong.
  std::string FileName(int Row) const;
  // Why the pieces cannot be written under their names: a wrong template,
  // or two pieces of one name. Empty when they can.
  QString NamingProblem() const;

  // The edits. Each is one step of the history, and none is made where it
  // would change nothing.
  void ReplacePieces(std::vector<TMarkedPiece> Pieces, const QString& What);
  // Moves boundary B, held within its room; all moves of one Drag (a
  // number above 0) are one step. Returns where it went.
  int64_t MoveBoundary(size_t B, int64_t Position, int Drag = 0);
  // Splits the piece that plays Position; the new piece's row, if one was made.
  std::optional<int> AddBoundary(int64_t Position);
  bool RemoveBoundary(size_t B);
  void MergePieces(int First, int Last);
  void DeletePieces(int First, int Last);
  // Pieces First to Last louder (Steps above 0) or softer by Steps.
  void ChangeGain(int First, int Last, int32_t Steps);
  // Every piece's gain at once, one for each.
  void SetGains(const std::vector<int32_t>& Steps, const QString& What);

  // What measuring a piece's loudness found, shown with its gain while the
  // piece plays the stretch [Start, End) that was measured.
  void SetLoudnessNote(int64_t Start, int64_t End, const QString& Note);

  // For the undo history alone: puts the pieces in place.
  void SetPieces(const std::vector<TMarkedPiece>& Pieces);

  int rowCount(const QModelIndex& Parent = {}) const override;
  int columnCount(const QModelIndex& Parent = {}) const override;
  QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& Index) const override;
  QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

signals:
  // The pieces changed: by an edit, an undo or a redo.
  void PiecesChanged();
  // An edit asked for could not be made, and why.
  void EditRefused(const QString& Why);

private:
  void Edit(std::vector<TMarkedPiece> After, const QString& What, int Drag = 0);
  bool SetTime(int Row, bool End, const QString& Text);
  bool SetGain(int Row, const QString& Text);
  void NameFiles();
  QString TimeText(int64_t Sample) const;

  TSourceClock FClock;
  std::string FSourceBaseName;
  std::vector<TMarkedPiece> FPieces;
  std::string FNameTemplate = DefaultNameTemplate;
  TAlbum FAlbum;
  std::vector<std::string> FFileNames;  // per piece, empty while the template is wrong
  QString FNamingProblem;
  std::vector<int> FSameNameAs;  // per piece: the row of an earlier piece of its name, or -1
  std::map<std::pair<int64_t, int64_t>, QString> FLoudnessNotes;  // by the stretch measured
  QUndoStack FUndo;
};
