// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>

#include "names/DiscIdentifier.h"
#include "names/DiscNames.h"
#include "names/HttpGet.h"
#include "names/NamesCache.h"
#include "names/NamesConfig.h"

class QNetworkAccessManager;

// DiscNames over the MusicBrainz web service and the cover archive, with the cache in front:
// a disc seen before has its names from the cache at once and nothing is sent for it until
// its entry is old (then it is asked again in the background). Otherwise: the lookup by disc
// ID; after a 404 one lookup by the table of contents; then the chosen release's front cover,
// decoded on a worker thread within a pixel budget. A disc the database does not know by
// either is kept as unknown, and not asked about again for a while (inserted or launched
// again). Lookups keep the service's pace (one a second from the whole program; a 503 is asked
// again after its Retry-After, a few times at most; a Retry-After beyond the longest wait gives
// up on the disc until it comes again). A bad answer is refused and the disc keeps the names
// it has; a bad cover leaves the names shown. Each disc gets at most one line on stderr, and
// none for "not found" or for a network that is not there.
// Contract: DiscNames's, except that destroying the object waits for a cover's decoding under
// way (the pixel budget bounds it). One per program (the pace is kept per object).
class NetworkDiscNames : public QObject, public DiscNames {
 public:
  explicit NetworkDiscNames(NamesConfig config);
  ~NetworkDiscNames() override;

  void DiscChanged(const CdToc& toc) override;

 private:
  enum class Step { Lookup, Fuzzy, Cover };

  // Sends step's request as soon as the pace (and afterMs) allows.
  void Ask(Step step, int afterMs = 0);
  void Send();
  void Answered(const HttpGet::Result& result);
  void LookupAnswered(const HttpGet::Result& result);
  void CoverAnswered(const HttpGet::Result& result);
  struct CoverJob;
  void PollCover();
  void RememberUnknown();
  void Deliver();
  void Complain(const std::string& why);

  NamesConfig config_;
  NamesCache cache_;
  std::unique_ptr<QNetworkAccessManager> network_;  // made for the first request
  std::unique_ptr<HttpGet> get_;
  // The cover's decoding: a thread of its own (bounded by the pixel budget), looked at from the
  // event loop until it is done, then joined. Its job lives until the thread is joined.
  std::thread decoder_;
  std::unique_ptr<CoverJob> coverJob_;
  QByteArray coverBytes_;     // what is decoded, as it will be stored
  bool coverWanted_ = false;  // the job is this disc's
  QTimer coverPoll_;
  QTimer wait_;
  QElapsedTimer sinceLookup_;  // since the last lookup was sent or answered; invalid before one

  bool haveDisc_ = false;
  DiscIdentity disc_;
  NamesCache::Entry entry_;  // what is known of the disc so far
  Step step_ = Step::Lookup;
  int tries_ = 0;
  bool complained_ = false;
  unsigned generation_ = 0;  // counts discs, so a posted delivery for a disc that left is dropped
};
