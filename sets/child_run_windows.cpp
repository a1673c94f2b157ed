#include "child_run.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <stdexcept>

#include <windows.h>

#include "files.h"
#include "run_account.h"

namespace kelbo_sets {

namespace {

// The console's requests to stop, what each is in the record, and the exit status that says it,
// that of the POSIX signal it stands for (SIGINT, SIGHUP).
struct console_request {
	DWORD event;
	const char* cause;
	int exit_status;
};
const console_request requests[] = {
	{CTRL_C_EVENT, "interrupted (Ctrl-C)", 130},
	{CTRL_BREAK_EVENT, "interrupted (Ctrl-Break)", 130},
	{CTRL_CLOSE_EVENT, "ended by the console's closing (hang-up)", 129},
};

volatile LONG first_request = 0;  // 1 + the index of the first request in requests, or 0
// Every run's process tree: one call ends it whole, and it ends with this program's handle.
HANDLE volatile the_job = nullptr;

HANDLE run_job()
{
	if (the_job)
		return the_job;
	const HANDLE job = CreateJobObjectA(nullptr, nullptr);
	if (!job)
		throw std::runtime_error("no job object for the runs: " + windows_error_text(GetLastError()));
	JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
	limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
	if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
		const DWORD error = GetLastError();
		CloseHandle(job);
		throw std::runtime_error("no job object for the runs: " + windows_error_text(error));
	}
	the_job = job;
	return job;
}

LONG request_seen()
{
	return InterlockedCompareExchange(&first_request, 0, 0);
}

BOOL WINAPI on_console_event(DWORD event)
{
	for (LONG i = 0; i < static_cast<LONG>(std::size(requests)); ++i) {
		if (requests[i].event != event)
			continue;
		InterlockedCompareExchange(&first_request, i + 1, 0);
		// The handler runs on a thread of its own: the tree's end unblocks the main thread's read.
		if (HANDLE job = the_job)
			TerminateJobObject(job, 1);
		// The console's closing ends this program once the handler returns: until then, main
		// writes the record and ends it first.
		if (event == CTRL_CLOSE_EVENT)
			Sleep(INFINITE);
		return TRUE;
	}
	return FALSE;
}

// When the run ends by itself, what it left running ends too (a thread pool's wait).
void CALLBACK on_run_end(void* job, BOOLEAN)
{
	TerminateJobObject(static_cast<HANDLE>(job), 1);
}

// One argument quoted as the C runtime's command line parsing reads it back.
std::string quoted(const std::string& argument)
{
	if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
		return argument;
	std::string q = "\"";
	std::size_t backslashes = 0;
	for (char c : argument) {
		if (c == '\\') {
			++backslashes;
			continue;
		}
		if (c == '"')
			q.append(2 * backslashes + 1, '\\');
		else
			q.append(backslashes, '\\');
		backslashes = 0;
		q += c;
	}
	q.append(2 * backslashes, '\\');
	return q + '"';
}

double seconds_of(const FILETIME& t)
{
	return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

}  // namespace

void catch_stop_requests()
{
	run_job();
	if (!SetConsoleCtrlHandler(on_console_event, TRUE))
		throw std::runtime_error("cannot catch Ctrl-C: " + windows_error_text(GetLastError()));
}

std::optional<stop_request> stop_requested()
{
	const LONG seen = request_seen();
	if (seen == 0)
		return std::nullopt;
	const console_request& r = requests[seen - 1];
	return stop_request{r.cause, r.exit_status};
}

int last_core()
{
	DWORD_PTR process = 0, system = 0;
	if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0)
		return -1;
	int cpu = 0;
	for (int i = 0; i < static_cast<int>(8 * sizeof process); ++i)
		if (process & (static_cast<DWORD_PTR>(1) << i))
			cpu = i;
	return cpu;
}

unsigned core_count()
{
	SYSTEM_INFO info;
	GetSystemInfo(&info);
	return info.dwNumberOfProcessors;
}

child_result run_child(const std::vector<std::string>& argv, int cpu, std::size_t limit)
{
	child_result result;
	if (cpu >= static_cast<int>(8 * sizeof(DWORD_PTR))) {
		result.error = "there is no core " + std::to_string(cpu);
		return result;
	}
	HANDLE job = nullptr;
	try {
		job = run_job();
	} catch (const std::runtime_error& e) {
		result.error = e.what();
		return result;
	}
	std::string command_line;
	for (const std::string& a : argv) {
		if (!command_line.empty())
			command_line += ' ';
		command_line += quoted(a);
	}
	SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
	// Nothing to read, as on POSIX.
	const HANDLE nothing = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
	                                   OPEN_EXISTING, 0, nullptr);
	if (nothing == INVALID_HANDLE_VALUE) {
		result.error = "cannot open NUL: " + windows_error_text(GetLastError());
		return result;
	}
	HANDLE read_end, write_end;
	if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
		result.error = "no pipe: " + windows_error_text(GetLastError());
		CloseHandle(nothing);
		return result;
	}
	SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
	STARTUPINFOA startup{};
	startup.cb = sizeof startup;
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdInput = nothing;
	startup.hStdOutput = write_end;
	startup.hStdError = write_end;
	PROCESS_INFORMATION process{};
	std::vector<char> line(command_line.begin(), command_line.end());
	line.push_back('\0');
	const LONG requested_before = request_seen();
	// Suspended, so that it runs in the job and on its core from its first instruction.
	if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
	                    nullptr, &startup, &process)) {
		result.error = "cannot start " + argv[0] + ": " + windows_error_text(GetLastError());
		for (HANDLE h : {nothing, read_end, write_end})
			CloseHandle(h);
		return result;
	}
	for (HANDLE h : {nothing, write_end})
		CloseHandle(h);
	auto refuse = [&](const std::string& why) {
		result.error = why + ": " + windows_error_text(GetLastError());
		TerminateProcess(process.hProcess, 1);
		WaitForSingleObject(process.hProcess, INFINITE);
		for (HANDLE h : {process.hThread, process.hProcess, read_end})
			CloseHandle(h);
		return result;
	};
	if (!AssignProcessToJobObject(job, process.hProcess))
		return refuse("cannot put it into the runs' job object");
	if (cpu >= 0 && !SetProcessAffinityMask(process.hProcess, static_cast<DWORD_PTR>(1) << cpu))
		return refuse("cannot pin it to core " + std::to_string(cpu));
	HANDLE wait = nullptr;
	if (!RegisterWaitForSingleObject(&wait, process.hProcess, on_run_end, job, INFINITE, WT_EXECUTEONLYONCE))
		return refuse("cannot wait for its end");
	// A request that came before it was in the job ended nothing of it: it ends it now.
	if (request_seen() != requested_before)
		TerminateJobObject(job, 1);
	using clock = std::chrono::steady_clock;
	run_readings readings;
	readings.unit_seconds = counter_unit_seconds();
	if (cpu >= 0)
		readings.core_before = read_core_counters(cpu);
	const auto start = clock::now();
	ResumeThread(process.hThread);
	CloseHandle(process.hThread);
	char buffer[4096];
	DWORD n;
	while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) {
		result.output.append(buffer, std::min<std::size_t>(n, limit + 1 - result.output.size()));
		if (result.output.size() > limit) {
			result.too_much = true;
			TerminateJobObject(job, 1);
			break;
		}
	}
	CloseHandle(read_end);
	WaitForSingleObject(process.hProcess, INFINITE);
	readings.wall_seconds = std::chrono::duration<double>(clock::now() - start).count();
	if (cpu >= 0)
		readings.core_after = read_core_counters(cpu);
	UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);
	// Where the wait was unregistered before its call: what the run left running ends here.
	TerminateJobObject(job, 1);
	result.stopped = requested_before == 0 && request_seen() != 0;
	DWORD code = 0;
	GetExitCodeProcess(process.hProcess, &code);
	FILETIME created, exited, kernel, user;
	if (GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user)) {
		readings.user_seconds = seconds_of(user);
		readings.system_seconds = seconds_of(kernel);
		result.cpu_seconds = seconds_of(kernel) + seconds_of(user);
	}
	result.account = account_of(readings);
	CloseHandle(process.hProcess);
	result.started = true;
	// An exception's code, such as 0xC0000005 for an access violation, is no exit status.
	if (code >= 0xC0000000u) {
		char hex[16];
		wsprintfA(hex, "0x%08lX", static_cast<unsigned long>(code));
		result.ended_by = std::string("exception ") + hex;
	} else {
		result.exited = true;
		result.exit_status = static_cast<int>(code);
	}
	return result;
}

}  // namespace kelbo_sets
