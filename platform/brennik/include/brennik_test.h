// Test control of the kernel layer. Tests only: production code never includes this header.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace brennik {
namespace test {

// The next call of the named kernel function (e.g. "BQ_BODY_ask_faces") fails with the code,
// reported through the error callback like any kernel error, without changing anything.
void FailNextCall(const char* function, int code);
// The bulletin board answers on (true) or off (false).
void SetBulletinBoard(bool on);
// The next kernel call reports a fatal error (severity 3) with the code through the error
// callback before doing anything (a callback that returns lets the call fail with the code).
void RaiseFatalInNextCall(int code);
// The next kernel call aborts from inside: it calls the frustrum's abort entry (and fails with
// BQ_ERROR_aborted when the entry returns or there is none).
void AbortInNextCall();
// A body whose operation replaced, made or deleted some of its entities gets its record built
// whole (on), walking each face and edge of the new shape, as a body made afresh does, rather
// than from the entities replaced or from the one walk of the shape the replacement makes: the
// reference those records are checked against. Off again after Reset.
void BuildRecordsWhole(bool on);
// Clears every pending failure, fatal error and abort; the bulletin board goes off.
void Reset();
// Kernel function names called since the last ClearCallLog, in order (logging while enabled).
void EnableCallLog(bool on);
const std::vector<std::string>& CallLog();
void ClearCallLog();
// Transmit data of the form (binary or text) around a payload, with the header and checksum
// that receive expects: lets tests and fuzzing reach what lies behind the container's check.
std::string SealTransmitData(const std::string& payload, bool binary);
// The payload of transmit data (everything after its header line; empty when none).
std::string TransmitPayload(const std::string& data);
// The size of the body's shape written and read back by OCCT's own binary form, with none of
// transmit's checks: the reference a transmit and receive of the body is measured against. 0
// when the tag is not a body.
std::size_t PlainShapeRoundTrip(int body);
// The bodies' shapes written by OCCT's own binary form, with none of transmit's container, each
// on its own or all together as one compound, and the shapes read back from such data: the
// references a transmit and a receive of many bodies are measured against. Writing leaves out a
// tag that is not a body; reading answers how many bodies it read (a compound's members each).
std::vector<std::string> PlainShapeWrite(const std::vector<int>& bodies, bool together = false);
std::size_t PlainShapeRead(const std::vector<std::string>& shapes);
// Starts a fresh session (stopping any running one) with rollback on and argument checks on.
void RestartSession();
// How many of the calling thread's stores of what later calls may use again (shapes, measures and
// verdicts of the session's bodies) hold something: none once the session has stopped.
std::size_t SessionStoresHolding();
// True when the kernel's debug compare finds the two bodies equal (geometry and topology).
bool BodiesEqual(int first, int second);

}  // namespace test
}  // namespace brennik
