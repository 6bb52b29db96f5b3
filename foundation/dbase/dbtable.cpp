/*
 * Gives each handle a table state of its own and passes the opening, reading, writing and field
 * calls on to routines of the detail namespace with that state as argument. The handle keeps no
 * data beside the state, so what one call leaves there is what the next one works from. Calls by
 * field name need only the open table's field table, while the put with a record number takes the
 * whole state. A status or flag parameter carries the outcome where a call has one.
 */
#include "dbtable.h"

#include "dbopen_state.h"

namespace DBASE {

using namespace detail;

// The state is made once and stays non-null for the handle's life, since the handle can be neither
// copied nor moved. The other methods therefore use state_ without a test.
Table::Table() : state_(std::make_unique<TableState>()) {}

// Defined here because the unique_ptr needs the complete TableState to delete it. discard() comes
// first, while the state still describes the table to be given up; clear() would otherwise take
// that away.
Table::~Table() {
    discard();
    clear(*state_);
}

void Table::open(std::string_view fileName, int32_t& status) {
    openForReading(*state_, fileName, Opener::Blocks, status);
}

void Table::openKeepingDeleted(std::string_view fileName, int32_t& status) {
    openForReading(*state_, fileName, Opener::BlocksKeepDeleted, status);
}

void Table::openStream(std::string_view fileName, int32_t& status) {
    openForReading(*state_, fileName, Opener::Stream, status);
}

void Table::close(int32_t& status) {
    // The qualification is needed: inside the class a plain close finds this method and not the
    // detail routine. The same holds for discard, readNext, create and updateNext.
    detail::close(*state_, status);
}

void Table::discard() {
    detail::discard(*state_);
}

bool Table::isOpen() const {
    return state_->table.state == kStateOpen;
}

const OpenTable& Table::info() const {
    return state_->table;
}

// The one extra element lets entries be numbered from 1 up to kMaxRequests. The reference is into
// the handle's state and must not outlive the handle.
std::array<Request, kMaxRequests + 1>& Table::requests() {
    return state_->requests;
}

void Table::readTyped(int32_t record, int32_t n, int32_t& status) {
    typedRead(*state_, record, n, false, status);
}

void Table::readTypedStream(int32_t record, int32_t n, int32_t& status) {
    typedRead(*state_, record, n, true, status);
}

const std::string& Table::currentRecord() const {
    return state_->current;
}

int32_t Table::badRecord() const {
    return state_->badRecord;
}

void Table::readNext(std::string& text, bool& end, int32_t& status) {
    detail::readNext(*state_, text, end, status);
}

void Table::read(int32_t record, std::string& text, int32_t& status) {
    readRecord(*state_, record, text, status);
}

bool Table::record(int32_t record, std::string& text, char& flag) {
    return rawRecord(*state_, record, text, flag);
}

int32_t Table::fieldWidth(std::string_view name) const {
    // Both start at 0, so the result is defined even where the lookup sets neither.
    int32_t position = 0;
    int32_t width = 0;
    findField(state_->table, name, position, width);
    return width;
}

int32_t Table::fieldPosition(std::string_view name) const {
    int32_t position = 0;
    int32_t width = 0;
    findField(state_->table, name, position, width);
    return position;
}

void Table::text(std::string_view record, std::string_view name, std::string& value, int32_t& flag) const {
    fieldText(state_->table, record, name, value, flag);
}

void Table::integer(std::string_view record, std::string_view name, int32_t& value, int32_t& flag) const {
    fieldInteger(state_->table, record, name, value, flag);
}

void Table::real(std::string_view record, std::string_view name, float& value, int32_t& flag) const {
    fieldReal(state_->table, record, name, value, flag);
}

void Table::real8(std::string_view record, std::string_view name, double& value, int32_t& flag) const {
    fieldDouble(state_->table, record, name, value, flag);
}

void Table::date(std::string_view record, std::string_view name, std::string& date, double& time,
                 int32_t& flag) const {
    fieldDate(state_->table, record, name, date, time, flag);
}

void Table::put(std::string& record, std::string_view name, const FieldValue& value, int32_t& flag) const {
    flag = putField(state_->table, record, name, value);
}

void Table::put(std::string& text, int32_t record, std::string_view name, const FieldValue& value, int32_t& flag) {
    // The whole state goes along, not just the table, since a number kept for the widening has to
    // outlast this call.
    flag = putRecordField(*state_, text, record, name, value);
}

void Table::create(std::span<const unsigned char> image, int32_t n, std::string_view fileName,
                   int32_t widening, int32_t& status) {
    detail::create(*state_, image, n, fileName, widening, status);
}

void Table::write(int32_t mode, std::string_view text, int32_t& status) {
    writeSequence(*state_, mode, text, status);
}

void Table::updateNext(std::string& text, bool changed, bool& end, int32_t& status) {
    detail::updateNext(*state_, text, changed, end, status);
}

void Table::update(int32_t record, std::string_view text, int32_t& status) {
    updateRecord(*state_, record, text, status);
}

}  // namespace DBASE
