// The program-wide generator: fixed start, draws within range, replayable.
#include "ProgramRandom.h"

#include <QTest>

#include <vector>

namespace {

// Takes its numbers from the one generator the program shares, so each call moves the state on,
// and the next call repeats them only if a test resets or sets the state first.
std::vector<int> Draws(int count, int n)
{
  std::vector<int> draws;
  for (int i = 0; i < n; ++i)
    draws.push_back(ProgramRandom(count));
  return draws;
}

}  // namespace

class TestProgramRandom : public QObject {
  Q_OBJECT

private slots:
  void drawsStayInRangeAndCoverIt_data()
  {
    QTest::addColumn<int>("count");
    for (int count : {1, 5, 9, 255})
      QTest::addRow("%d", count) << count;
  }

  void drawsStayInRangeAndCoverIt()
  {
    QFETCH(int, count);
    ResetProgramRandom();
    std::vector<int> seen(static_cast<size_t>(count), 0);
    // With 100 draws per possible value, 25500 for a count of 255, each value should turn up. The
    // reset above makes the draws the same on every run, so the check cannot fail by chance.
    for (int draw : Draws(count, 100 * count)) {
      QVERIFY(draw >= 0 && draw < count);
      ++seen[static_cast<size_t>(draw)];
    }
    for (int times : seen)
      QVERIFY(times > 0);
  }

  void emptyRangeGivesZero()
  {
    QCOMPARE(ProgramRandom(0), 0);
    QCOMPARE(ProgramRandom(-3), 0);
  }

  // Every run starts from the same state, and a saved state replays.
  void startIsFixedAndStatesReplay()
  {
    ResetProgramRandom();
    QCOMPARE(ProgramRandomState(), ProgramRandomStartState);
    const std::vector<int> first = Draws(255, 50);

    ResetProgramRandom();
    QCOMPARE(Draws(255, 50), first);

    const std::uint64_t saved = ProgramRandomState();
    const std::vector<int> next = Draws(9, 50);
    SetProgramRandomState(saved);
    QCOMPARE(Draws(9, 50), next);
    // The generator has moved on since the first draws, so it must not repeat them.
    QVERIFY(Draws(255, 50) != first);
  }
};

QTEST_GUILESS_MAIN(TestProgramRandom)
#include "test_program_random.moc"
