#include "child_run.h"

#include <windows.h>

namespace kelbo_sets {

namespace {

volatile LONG interrupt_seen = 0;
HANDLE running_child = nullptr;

BOOL WINAPI on_break(DWORD event)
{
	if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
		return FALSE;
	InterlockedExchange(&interrupt_seen, 1);
	// The handler runs on a thread of its own: the child's end unblocks the main thread's read.
	HANDLE child = running_child;
	if (child)
		TerminateProcess(child, 1);
	return TRUE;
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

std::string system_message(DWORD code)
{
	char* text = nullptr;
	const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
	                                   FORMAT_MESSAGE_IGNORE_INSERTS,
	                               nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
	std::string message = n ? std::string(text, n) : "error " + std::to_string(code);
	LocalFree(text);
	while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
		message.pop_back();
	return message;
}

double seconds_of(const FILETIME& t)
{
	return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
}

}  // namespace

void catch_interrupt()
{
	SetConsoleCtrlHandler(on_break, TRUE);
}

bool interrupted()
{
	return InterlockedCompareExchange(&interrupt_seen, 0, 0) != 0;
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

child_result run_child(const std::vector<std::string>& argv, int cpu)
{
	child_result result;
	if (cpu >= static_cast<int>(8 * sizeof(DWORD_PTR))) {
		result.error = "there is no core " + std::to_string(cpu);
		return result;
	}
	std::string command_line;
	for (const std::string& a : argv) {
		if (!command_line.empty())
			command_line += ' ';
		command_line += quoted(a);
	}
	SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
	HANDLE read_end, write_end;
	if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
		result.error = "no pipe: " + system_message(GetLastError());
		return result;
	}
	SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
	STARTUPINFOA startup{};
	startup.cb = sizeof startup;
	startup.dwFlags = STARTF_USESTDHANDLES;
	startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
	startup.hStdOutput = write_end;
	startup.hStdError = write_end;
	PROCESS_INFORMATION process{};
	std::vector<char> line(command_line.begin(), command_line.end());
	line.push_back('\0');
	// Suspended, so that it runs on its core from its first instruction.
	if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
	                    nullptr, &startup, &process)) {
		result.error = "cannot start " + argv[0] + ": " + system_message(GetLastError());
		CloseHandle(read_end);
		CloseHandle(write_end);
		return result;
	}
	CloseHandle(write_end);
	if (cpu >= 0 && !SetProcessAffinityMask(process.hProcess, static_cast<DWORD_PTR>(1) << cpu)) {
		result.error = "cannot pin it to core " + std::to_string(cpu) + ": " + system_message(GetLastError());
		TerminateProcess(process.hProcess, 1);
		WaitForSingleObject(process.hProcess, INFINITE);
		CloseHandle(process.hThread);
		CloseHandle(process.hProcess);
		CloseHandle(read_end);
		return result;
	}
	running_child = process.hProcess;
	ResumeThread(process.hThread);
	CloseHandle(process.hThread);
	char buffer[4096];
	DWORD n;
	while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0)
		result.output.append(buffer, n);
	CloseHandle(read_end);
	WaitForSingleObject(process.hProcess, INFINITE);
	running_child = nullptr;
	DWORD code = 0;
	GetExitCodeProcess(process.hProcess, &code);
	FILETIME created, exited, kernel, user;
	if (GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user))
		result.cpu_seconds = seconds_of(kernel) + seconds_of(user);
	CloseHandle(process.hProcess);
	result.started = true;
	result.interrupted = interrupted();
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
