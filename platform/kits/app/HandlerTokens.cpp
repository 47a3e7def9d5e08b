/*
 * Gives handlers numbers and maps each number to the handler, its looper and, for a looper, its
 * core. One mutex guards the table: the changing calls take it themselves, while Find relies on
 * the caller holding Lock(). That mutex is not recursive, so a thread holding it must not call
 * Add, Remove, SetOwner or SetCore.
 */
#include "app/HandlerTokens.h"

#include <unordered_map>

namespace be::app {
namespace {

struct Table {
	std::mutex lock;
	std::unordered_map<int32, TokenEntry> entries;
	int32 next = 1;
};

// Never destroyed: handlers may outlive static destruction at exit.
Table& table()
{
	static Table* instance = new Table;
	return *instance;
}

} // namespace

int32 HandlerTokens::Add(BHandler* handler)
{
	Table& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	int32 token = t.next++;
	t.entries[token].handler = handler;
	return token;
}

void HandlerTokens::Remove(int32 token)
{
	Table& t = table();
	// Declared before the guard and so destroyed after it: if this was the last reference, the
	// core is torn down with the table unlocked.
	std::shared_ptr<LooperCore> core;
	std::lock_guard<std::mutex> lock(t.lock);
	auto found = t.entries.find(token);
	if (found == t.entries.end())
		return;
	core = std::move(found->second.core);
	t.entries.erase(found);
}

void HandlerTokens::SetOwner(int32 token, BLooper* owner)
{
	Table& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	auto found = t.entries.find(token);
	if (found != t.entries.end())
		found->second.owner = owner;
}

void HandlerTokens::SetCore(int32 token, std::shared_ptr<LooperCore> core)
{
	Table& t = table();
	std::lock_guard<std::mutex> lock(t.lock);
	auto found = t.entries.find(token);
	if (found != t.entries.end())
		found->second.core = std::move(core);
}

std::mutex& HandlerTokens::Lock()
{
	return table().lock;
}

TokenEntry* HandlerTokens::Find(int32 token)
{
	auto& entries = table().entries;
	auto found = entries.find(token);
	return found == entries.end() ? nullptr : &found->second;
}

void HandlerAccess::SetLooper(BHandler* handler, BLooper* looper)
{
	handler->fLooper = looper;
	HandlerTokens::SetOwner(handler->fToken, looper);
}

} // namespace be::app
