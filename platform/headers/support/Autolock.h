// Autolock.h - BAutolock, a lock held for one scope.
//
// Works on a BLocker and on a BLooper (or anything else with bool Lock()
// and void Unlock(), such as a BWindow) without needing Looper.h here.
#ifndef _B_AUTOLOCK_H
#define _B_AUTOLOCK_H

#include <Locker.h>

class BAutolock {
public:
	BAutolock(BLocker* locker) : BAutolock(locker, &UnlockAs<BLocker>) {}
	BAutolock(BLocker& locker) : BAutolock(&locker, &UnlockAs<BLocker>) {}
	// The BLooper form: a looper (or a window) is locked through its own
	// Lock(), which also fails when the looper is gone.
	template<class Looper>
	BAutolock(Looper* looper) : BAutolock(looper, &UnlockAs<Looper>) {}
	~BAutolock() { Unlock(); }

	bool IsLocked() const { return fLocked; }
	// Unlocks early; the destructor then does nothing.
	void Unlock()
	{
		if (fLocked)
			fUnlock(fObject);
		fLocked = false;
	}

	BAutolock(const BAutolock&) = delete;
	BAutolock& operator=(const BAutolock&) = delete;

private:
	template<class T>
	static void UnlockAs(void* object) { static_cast<T*>(object)->Unlock(); }

	template<class T>
	BAutolock(T* object, void (*unlock)(void*))
		: fObject(object), fUnlock(unlock), fLocked(object != NULL && object->Lock())
	{
	}

	void* fObject;
	void (*fUnlock)(void*);
	bool fLocked;
};

#endif // _B_AUTOLOCK_H
