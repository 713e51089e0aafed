// The whole state of one game and every rule as a pair of a test (Can...) and a doer. A test
// never changes the game and never draws a random number; a refused doer returns 0 and changes
// nothing; a successful one ends by raising the change counter, directly or through the log.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "game/rules/GameIdentity.h"
#include "game/rules/GameList.h"
#include "game/rules/GameLog.h"
#include "game/rules/GameModel.h"
#include "game/rules/GameTables.h"
#include "mfc/MfcString.h"

class CArchive;

// Tiles drawn from the hidden pile as another computer drew them, for a copy that replays that
// computer's moves: a crop drawn for an offer slot is the one offer names there, the Hacienda's is
// extra. A tile the pile does not hold marks the script broken, and the copy takes the first crop
// the pile holds instead, so that it stays a whole game.
struct DrawScript
{
    const int32_t* offer = nullptr; // OFFER_SLOTS plantation types
    int32_t extra = -1;
    bool broken = false;
    // Tiles drawn so far, so that a replayed move is known to have drawn.
    int32_t draws = 0;
};

// A move of the acting seat, as FindSimplestMove names it.
enum GameMoveKind : int32_t
{
    MoveNone,
    MoveChooseRole,
    MoveEndTurn,
    MoveEndPhase,
    MoveOccupyPlantation,
    MoveOccupyBuilding,
    MoveSellGoodBlackMarket,
    MoveSellVPBlackMarket,
    MoveSellFreeColonist,
    MoveSellPlantationColonist,
    MoveSellBuildingColonist,
    MoveTakeExtraGood,
    MoveLoadShip,
    MoveKeepGoods
};

struct GameMove
{
    GameMoveKind kind = MoveNone;
    // The role, tile index or good; the ship of a load.
    int32_t a = 0;
    int32_t b = 0;
};

// What ReadSyncPacket did with a packet.
enum SyncResult : int32_t
{
    // Damaged or truncated: nothing was changed.
    SyncRejected = -1,
    // Not newer than the last state sent or applied: nothing was changed.
    SyncIgnored = 0,
    SyncApplied = 1
};

class Game
{
public:
    Game();
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Model.
    void Reset();
    // Appends an owned player before the start; 0 (the caller keeps it) once started or full.
    int AddPlayer(Player* player);
    void MarkChanged() { ++changeCounter; }
    // A new, caller-owned game equal in every saved field, through the save format.
    Game* Clone();
    // The player of that seat, none outside the seats.
    Player* GetPlayer(int32_t seat) const { return ListElementAt(players, seat); }
    // The seat after the given one; seat 0 follows the last.
    int32_t NextSeat(int32_t seat) const { return playerCount > 0 ? (seat + 1) % playerCount : 0; }

    // Set-up and the building board.
    int Start(int32_t edition);
    void SetStandardLayout();
    void SetProductionLayout();
    int IsBuildingInLayout(int32_t id) const;
    int IsLayoutComplete() const;
    void BeginBuildingDraft();
    int CanDraftBuilding(int32_t id, int allowBoth) const;
    int DraftBuilding(int32_t id, int allowBoth);
    void BuildRandomLayout();

    // Turns, phases and rounds.
    int CanChooseRole(int32_t r) const;
    int ChooseRole(int32_t r);
    int StartPhase();
    int CanEndTurn() const;
    void EndTurn();
    void EndPhase();
    void EndRound();
    void ResetRoles();
    int CanUseGuesthouse(const Player* player) const;
    int StartGuesthouse();
    int NextGuesthouseUser();
    int TryAutoMove();
    // The simplest move the acting seat may make now: the first role on the table, ending the
    // turn where the rules let it end, else the first colonist, sale, load or discard the rules
    // demand. A seat falls back on it when its own decision failed; none while the game does not
    // run, and none in a state that play cannot leave.
    GameMove FindSimplestMove() const;
    // Plays FindSimplestMove (a chosen role is started); 1 when a move was made.
    int PlaySimplestMove();

    // Settler.
    int CanSettle() const;
    int CanTakePlantation(int32_t slot) const;
    // Some tile of the offer is the acting seat's to take: a seat with room may still find the
    // offer empty, or holding only a quarry it may not take.
    int CanTakeAnyPlantation() const;
    int TakePlantation(int32_t slot);
    int CanUseHacienda() const;
    int UseHacienda();
    int CanUseForestHouse() const;
    int UseForestHouse();
    void DrawPlantations();
    int32_t DrawRandomPlantation();

    // Mayor.
    void DistributeColonists();
    int MustPlaceAll() const;
    int AutoPlaceColonists();
    int OccupyPlantation(int32_t i);
    int VacatePlantation(int32_t i);
    int OccupyBuilding(int32_t i);
    int VacateBuilding(int32_t i);
    // Guests: outside the mayor's phase a seat that may use its Guesthouse moves one guest at a
    // time out of it onto an empty place of its own (a plantation other than a forest, or another
    // building with room). No other colonist moves outside the mayor's phase.
    int CanMoveGuestToPlantation(int32_t i) const;
    int MoveGuestToPlantation(int32_t i);
    int CanMoveGuestToBuilding(int32_t i) const;
    int MoveGuestToBuilding(int32_t i);

    // Supplies.
    int TakeColonist();
    void RefillColonistShip();
    void AwardVPChips(int32_t n);

    // Builder and Black Market.
    int32_t GetBuildCost(int32_t id) const;
    int32_t GetBlackMarketCredit() const;
    int CanBuildType(int32_t id) const;
    int CanBuild(int32_t id) const;
    int CanBuildAny() const;
    int Build(int32_t id);
    int32_t GetMissingMoney(int32_t id) const;
    int CanSellGoodBlackMarket(int32_t good) const;
    int SellGoodBlackMarket(int32_t good);
    int CanSellVPBlackMarket() const;
    int SellVPBlackMarket();
    int CanSellPlantationColonist(int32_t i) const;
    int SellPlantationColonist(int32_t i);
    int CanSellBuildingColonist(int32_t i) const;
    int SellBuildingColonist(int32_t i);
    int CanSellFreeColonist() const;
    int SellFreeColonist();

    // Craftsman.
    void Produce();
    int32_t TakeGoods(Player* player, int32_t good, int32_t n);
    int CanTakeExtraGood(int32_t good) const;
    int TakeExtraGood(int32_t good);
    void ApplySpecialtyFactory(int32_t seat, const int32_t received[GOOD_COUNT]);

    // Trader.
    int HasTradingHouseRoom() const;
    int CanSell(int32_t good) const;
    int32_t GetSellPrice(int32_t good) const;
    int Sell(int32_t good);
    int CanUseTradingPost() const;
    int SellTradingPost(int32_t good);
    int CanTrade() const;
    void EmptyTradingHouseIfFull();

    // Captain and storage.
    void StartCaptain();
    void ApplyUnionHall();
    void EndCaptain();
    int CanLoadShip(const Player* player, int32_t good, int32_t ship) const;
    int CanLoadAnyShip(const Player* player) const;
    int LoadShip(int32_t good, int32_t ship);
    int CanUseWharf(const Player* player) const;
    int ShipWithWharf(int32_t good);
    int CanUseSmallWharf(const Player* player) const;
    int CanAddToSmallWharf(const Player* player, int32_t good) const;
    int AddToSmallWharf(Player* player, int32_t good);
    int CanShipAny(const Player* player) const;
    int CanShipGood(const Player* player, int32_t good) const;
    int GetOnlyShipFor(int32_t good, int32_t* ship) const;
    int32_t GetShippingVP(int32_t barrels) const;
    void AwardShippingVP(int32_t barrels);
    int MustDiscard(const Player* player) const;
    int KeepGoods(int32_t good);

    // Final scoring.
    void ComputeFinalScores();
    int32_t ScoreGuildHall(const Player* player) const;
    int32_t ScoreResidence(const Player* player) const;
    int32_t ScoreFortress(const Player* player) const;
    int32_t ScoreCustomsHouse(const Player* player) const;
    int32_t ScoreCityHall(const Player* player) const;
    int32_t ScoreCloister(const Player* player) const;
    void LogAllResults();
    void LogResults(int32_t seat);
    int IsLeader(int32_t seat) const;

    // Log and tile events.
    void Log(int32_t command, std::initializer_list<LogParam> params = {});
    // Records an owned entry in the history and the pending list and adds its line.
    void AddLogEntry(LogEntry* entry);
    void AddLogLine(const CString& text);
    void AppendLogLine(const CString& text);
    CString FormatLogEntry(const LogEntry& entry) const;
    CString GetLogText(int32_t first, int32_t count) const;
    void AddPlantationEvent(int32_t seat, int32_t building, int32_t plantation);
    void ClearPlantationEvents();
    // Drops the oldest entries and lines beyond MAX_LOG_IN_PLAY.
    void BoundLog();

    // The invariants every state reached in play keeps, in one place: what the supplies, the seats'
    // estates, the ships and the trading house hold adds up to what the game has; the role cards,
    // seats and phase fields agree with each other; the counters that grow with the rounds stay
    // within what the rounds played can bring; and the acting seat has a move. None when all
    // hold, else the short text of the first check that fails, each check its own. Assumes every
    // value lies in the range the reader checks field by field.
    const char* FindStateFault() const;
    // The same for a state read from a save or a peer, which must also leave below the bounds of
    // the growing counters the room that playing on from it takes.
    const char* FindReadStateFault() const;

    // Saving, copies and the synchronisation packet. Reading checks the whole record and throws
    // CArchiveException, leaving the game as it was, when any value is out of range. The record
    // leaves out the turn state it does not need between turns (chooserLaps, shippedThisTurn,
    // tradingPostGood, the players' passedShipping and scores, the go-ahead flags): a read keeps
    // the reader's own values of these, and a copy starts them afresh.
    void Serialize(CArchive& ar);
    void SerializeLog(CArchive& ar);
    // Builds a packet into buffer; length holds the capacity on entry and the packet's length
    // on return. Returns 0, leaving length 0 and nothing sent as pending, when it does not fit.
    // A packet is sent in the middle of a phase, so after the record it carries the turn state
    // the record leaves out (chooserLaps, shippedThisTurn, tradingPostGood, passedShipping).
    // Sequence numbers count on across the wrap; one more than a thousand ahead of the
    // reader's is refused.
    int WriteSyncPacket(BYTE* buffer, DWORD* length);
    SyncResult ReadSyncPacket(const BYTE* bytes, DWORD length);

    // Fields in the order of the model.
    int32_t vpChipSupply;
    int32_t colonistSupply;
    int32_t colonistShip;
    int32_t goodsSupply[GOOD_COUNT];
    int32_t roleDoubloons[ROLE_COUNT];
    int32_t plantationPile[PLANTATION_TYPE_COUNT];
    // Only the crop types 0 to 4 are used.
    int32_t plantationDiscard[PLANTATION_TYPE_COUNT];
    int32_t buildingSupply[BUILDING_COUNT];
    // Building type at each board position, -1 while free.
    int32_t boardLayout[BOARD_SIZE];
    // Plantation type in each face-up slot, -1 while empty.
    int32_t plantationOffer[OFFER_SLOTS];
    Ship ships[SHIP_COUNT];
    // Good sold at each place, -1 while free.
    int32_t tradingHouse[TRADING_HOUSE_PLACES];
    CList<Player*, Player*> players; // owned, in seat order
    Player* currentPlayer;           // one of players, or none
    int32_t playerCount;
    int32_t started;
    int32_t lastRound;
    int32_t gameOver;
    int32_t edition;
    int32_t draftLayout;
    int32_t guesthouseRound;
    int32_t awaitingGoAhead;
    int32_t skipGoAhead;
    int32_t autoPlacedForAi;
    int32_t governor;
    int32_t roleChooser;
    int32_t actingPlayer;
    int32_t round;
    int32_t chooserLaps;
    // Per card its role id while it lies on the table, -1 when taken.
    int32_t roleCards[ROLE_COUNT];
    int32_t phase;
    int32_t roleTaker[ROLE_COUNT];
    int32_t haciendaUsed;
    int32_t plantationTaken;
    int32_t forestChoicePending;
    int32_t builtThisTurn;
    int32_t blackMarketGoodUsed;
    int32_t blackMarketChipUsed;
    int32_t blackMarketColonistUsed;
    int32_t chooserProduction[GOOD_COUNT];
    int32_t extraGoodsTaken;
    int32_t tradingPostGood;
    // Set by the trader turn's one sale (the trading house or the Trading Post) until the turn
    // ends: a second click while the turn waits to end, or a peer's second sale, is refused. Kept
    // beside the record, as no saved game or sent state carries it.
    int32_t soldThisTurn;
    int32_t storageStep;
    int32_t shippedThisTurn;
    uint32_t changeCounter;
    CList<LogLine*, LogLine*> logLines;                         // owned
    CList<LogEntry*, LogEntry*> logHistory;                     // owned
    CList<LogEntry*, LogEntry*> pendingEntries;                 // entries of logHistory, not owned
    CList<PlantationEvent*, PlantationEvent*> plantationEvents; // owned
    int32_t syncSequence;
    // This finished game's results are in this computer's high scores. Saved games keep it beside
    // the record; game states sent between computers leave it out, as every computer enters the
    // results into its own table.
    int32_t resultsEntered;
    // The network session this game is played in, the same on every computer of it; none for a
    // game played on this computer alone. Kept beside the record: saved games and game states
    // leave it out, as each computer knows its own session.
    GameIdentity identity;
    // Draws follow this script instead of the generator while set (not owned); none in play.
    DrawScript* drawScript = nullptr;

private:
    bool IsActingSeatValid() const { return actingPlayer >= 0 && actingPlayer < playerCount; }
    bool IsRoleChooserActing() const { return actingPlayer == roleChooser; }
    // The current player's colonist on a building that works it.
    bool CurrentHas(int32_t id) const
    {
        return currentPlayer != nullptr && currentPlayer->HasOccupied(id);
    }
    int32_t CountCropTiles() const;
    void ReturnCropDiscards();
    // A crop type drawn from the pile's tiles: the scripted one under a draw script, else at
    // random.
    int32_t PickCropType(int32_t tiles, int32_t scripted) const;
    void LogProduction(int32_t seat, const int32_t got[GOOD_COUNT], bool aqueduct);
    // Victory points, the Lighthouse doubloon and the log lines of a shipment of n barrels by
    // the current player (command: cargo ship or Wharf).
    void CompleteShipment(int32_t command, int32_t good, int32_t n);
    // The Black Market's colonist sale once the colonist has left its place.
    int SellColonist();
    // A guest of the current player's Guesthouse moves through the town onto place i by the
    // occupying move; the caller has checked that the move is allowed.
    void MoveGuest(int (Player::*occupy)(int32_t), int32_t i);
    // Reads a Game record into this game, through a fresh one that ReadRecord checks (and, with
    // wholeState, RequireWholeState too); throws CArchiveException and leaves this game as it was.
    void LoadRecord(CArchive& ar, bool wholeState);
    // Reads a whole Game record into a fresh game and checks every value; throws
    // CArchiveException.
    static void ReadRecord(CArchive& ar, Game& fresh);
    // Throws CArchiveException unless the game read keeps every invariant (FindReadStateFault).
    static void RequireWholeState(Game& fresh);
    // Takes over the stored fields and the players of a record read by ReadRecord.
    void TakeRecord(Game& fresh);
    // Writes the Game record in that version (GAME_RECORD_VERSION or GAME_RECORD_WIDE_VERSION).
    void WriteRecord(CArchive& ar, int32_t version);
};
