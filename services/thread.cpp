// The worker threads and their shared flags.
#include "services/thread.h"

#include "app/schema.h"
#include "services/list_passes.h"
#include "services/update_download.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <system_error>
#include <thread>

std::atomic<int> RunningWorkers{0};
std::atomic<bool> PictureProbeRunning{false};
std::atomic<CThreadPictures*> PictureThread{nullptr};
std::atomic<bool> WorkersStopping{false};

namespace {

// The probe work and the event poster, set by the windowed program and read
// by the workers; the lock also orders StopWorkers after every post.
std::mutex HookLock;
PictureProbeWork ProbeWork;
WorkerEventPoster EventPoster;
bool EventsClosed = false;

// The rows a pass walks on the thread that starts it, before its worker:
// more than the first page of any grid shows, a few hundred links read.
constexpr int kPassHeadRows = 512;

// The chain and link that fill one of the four ordered lists.
bool ChainOfList(const RowList& list, c4_View& chain, const c4_IntProp*& link, int& kind)
{
    if (&list == &PersonsByName) {
        chain = PersonOrderChains;
        link = &col::Next;
        kind = PersonListPass;
        return true;
    }
    kind = MovieListPass;
    chain = MovieOrderChains;
    if (&list == &MoviesByTitle)
        link = &col::Next;
    else if (&list == &MoviesByRating)
        link = &col::RatingNext;
    else if (&list == &MoviesByPopularity)
        link = &col::PopularityNext;
    else
        return false;
    return true;
}

// Starts a pass's worker; when no thread can be started the pass runs on
// the calling thread, so that the list is still filled and nobody waits for
// rows that never come.
void LaunchPass(CThread* thread)
{
    if (thread->Run())
        return;
    std::unique_ptr<RowList::Writer> writer = std::move(thread->m_Writer);
    c4_View chain = thread->m_Chain;
    const c4_IntProp* link = thread->m_Link;
    const int first = thread->m_FirstRow;
    const std::vector<int> walked = std::move(thread->m_Walked);
    delete thread;
    WalkChain(chain, *link, first, *writer, &WorkersStopping, walked);
}

} // namespace

CThread::CThread(int kind, int param) : m_Kind(kind), m_Param(param)
{
    RunningWorkers.fetch_add(1, std::memory_order_acq_rel);
}

CThread::~CThread()
{
    if (m_Counted)
        RunningWorkers.fetch_sub(1, std::memory_order_acq_rel);
}

bool CThread::Run()
{
    try {
        std::thread([this] {
            Entry();
            delete this;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        return false;   // no thread could be made
    }
}

bool CThread::Launch(CThread* thread)
{
    if (thread->Run())
        return true;
    delete thread;
    return false;
}

void CThread::Entry()
{
    RunJob();
    // The very last step of the job: the main window may stop waiting now.
    m_Counted = false;
    RunningWorkers.fetch_sub(1, std::memory_order_acq_rel);
}

void CThread::RunJob()
{
    switch (m_Kind) {
    case MovieListPass:
    case PersonListPass:
        // Below the GUI thread: the grid that started the pass has its first
        // page from the pass's head already, and its paints come first on a
        // busy core; the rest of the list takes what is left.
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 5);
        [[fallthrough]];
    case MovieSuggestionPass:
    case PersonSuggestionPass:
        if (m_Writer)
            WalkChain(m_Chain, *m_Link, m_FirstRow, *m_Writer, &WorkersStopping, m_Walked);
        break;
    case UpdateDownload:
        if (m_Download)
            m_Download->Run(&WorkersStopping);
        break;
    default:
        RunProbe();
        break;
    }
    // Finish the list's generation and drop the shared state before the
    // count goes down.
    m_Writer.reset();
    m_Walked = std::vector<int>();
    m_Chain = c4_View();
    m_Download.reset();
}

void CThread::RunProbe()
{
    PictureProbeWork work;
    {
        std::lock_guard<std::mutex> guard(HookLock);
        work = ProbeWork;
    }
    if (work && !WorkersStopping.load() && work(WorkersStopping)) {
        PictureIndexReady.store(true);
        PostWorkerEvent(2);
    }
    PictureProbeRunning.store(false);
}

bool StartListPass(RowList& list)
{
    c4_View chain;
    const c4_IntProp* link = nullptr;
    int kind = MovieListPass;
    return ChainOfList(list, chain, link, kind) && StartChainPass(chain, *link, list, kind);
}

bool StartChainPass(const c4_View& chain, const c4_IntProp& link, RowList& list, int kind)
{
    RowList::Ticket ticket = list.Claim(chain.GetSize() > 0 ? chain.GetSize() - 1 : 0);
    if (!ticket)
        return false;
    auto writer = std::make_unique<RowList::Writer>(list, ticket);
    // The first page's rows from here: the grid that started the pass draws
    // its page at once with them, where it would otherwise draw it empty
    // and wait for the worker, and the screen's next frame (a frame's time
    // later) for the rows.
    const int first = chain.GetSize() > 0 ? static_cast<int>(link(chain[0])) : 0;
    PassHead head = WalkHead(chain, link, first, kPassHeadRows, *writer);
    if (head.m_Next == 0)
        return true; // the writer, going, finishes the generation
    auto* thread = new CThread(kind, 0);
    thread->m_Chain = chain;
    thread->m_Link = &link;
    thread->m_FirstRow = head.m_Next;
    thread->m_Walked = std::move(head.m_Walked);
    thread->m_Writer = std::move(writer);
    LaunchPass(thread);
    return true;
}

int StartSuggestions(bool movies, int bucket)
{
    RowList& list = movies ? TitleSuggestionLevel0 : NameSuggestionLevel0;
    const c4_View& index = movies ? TitleWordIndex : NameWordIndex;
    if (bucket < 0 || bucket >= index.GetSize()) {
        list.Clear();
        return 0;
    }
    c4_View words = col::Block(index[bucket]);
    const int size = words.GetSize();
    const int count = size > 0 ? size - 1 : 0;
    RowList::Ticket ticket = list.Restart(count);
    // The first six words at once, so the list can be shown without waiting;
    // the pass walks on from there, knowing them as met.
    auto writer = std::make_unique<RowList::Writer>(list, ticket);
    const int first = size > 0 ? static_cast<int>(col::Next(words[0])) : 0;
    PassHead head = WalkHead(words, col::Next, first, 6, *writer);
    if (head.m_Next == 0)
        return count; // the writer, going, finishes the generation
    auto* thread = new CThread(movies ? MovieSuggestionPass : PersonSuggestionPass, head.m_Next);
    thread->m_Chain = words;
    thread->m_Link = &col::Next;
    thread->m_FirstRow = head.m_Next;
    thread->m_Walked = std::move(head.m_Walked);
    thread->m_Writer = std::move(writer);
    LaunchPass(thread);
    return count;
}

std::shared_ptr<UpdateDownloadJob> StartUpdateDownload(const wxString& url, const wxString& file,
                                                       const wxString& proxy, const TransferLimits& limits)
{
    auto job = std::make_shared<UpdateDownloadJob>(url, file, proxy, limits);
    LaunchUpdateDownload(job);
    return job;
}

void LaunchUpdateDownload(const std::shared_ptr<UpdateDownloadJob>& job)
{
    auto* thread = new CThread(UpdateDownload, 0);
    thread->m_Download = job;
    if (!CThread::Launch(thread))
        job->Fail("The download could not be started.");
}

void StartPictureServerProbe()
{
    if (!CThread::Launch(new CThread(PictureServerProbe, 0)))
        PictureProbeRunning.store(false);
}

void SetPictureProbeWork(PictureProbeWork work)
{
    std::lock_guard<std::mutex> guard(HookLock);
    ProbeWork = std::move(work);
}

void SetWorkerEventPoster(WorkerEventPoster poster)
{
    std::lock_guard<std::mutex> guard(HookLock);
    EventPoster = std::move(poster);
}

bool PostWorkerEvent(int threadEventId, const wxString& text)
{
    std::lock_guard<std::mutex> guard(HookLock);
    if (EventsClosed || !EventPoster)
        return false;
    EventPoster(threadEventId, text);
    return true;
}

void StopWorkers()
{
    WorkersStopping.store(true);
    std::lock_guard<std::mutex> guard(HookLock);
    EventsClosed = true;
    EventPoster = nullptr;
}

bool WaitForWorkers(std::chrono::milliseconds bound)
{
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (RunningWorkers.load(std::memory_order_acquire) <= 0)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ResumeWorkers()
{
    WorkersStopping.store(false);
    std::lock_guard<std::mutex> guard(HookLock);
    EventsClosed = false;
}
