// A CPlatform for tests: folders and answers set by the test, and a record of
// everything the code under test asked to open or start.
#pragma once

#include "platform/platform.h"

#include <map>
#include <vector>

// Every member returns the field of the same meaning; opening and starting
// only record their argument and return m_StartResult.
class CFakePlatform : public CPlatform {
public:
    wxString m_DocumentsFolder;
    wxArrayString m_SharedDataFolders;
    wxString m_ConfigFolder;
    wxString m_ExecutablePath;
    wxString m_SoundFolder;
    wxString m_ProxyAddress;
    bool m_Supported = true;
    std::map<wxString, wxString> m_Programs; // extension without "." -> command line (an "Exec" value)
    bool m_StartResult = true;
    int m_Bells = 0;                          // rings of the desktop's bell

    wxArrayString m_Opened;                   // paths and addresses, in call order
    std::vector<wxArrayString> m_Started;     // argument vectors, in call order

    wxString GetDocumentsFolder() const override { return m_DocumentsFolder; }
    wxArrayString GetSharedDataFolders() const override { return m_SharedDataFolders; }
    wxString GetConfigFolder() const override { return m_ConfigFolder; }
    wxString GetExecutablePath() const override { return m_ExecutablePath; }
    wxString GetSoundFolder() const override { return m_SoundFolder; }
    wxString GetProxyAddress() const override { return m_ProxyAddress; }
    bool IsSupportedSystem() const override { return m_Supported; }
    void RingBell() override { ++m_Bells; }

    bool OpenPath(const wxString& path) override
    {
        m_Opened.push_back(path);
        return m_StartResult;
    }
    bool OpenAddress(const wxString& address) override
    {
        m_Opened.push_back(address);
        return m_StartResult;
    }
    wxString GetCommandForExtension(const wxString& extension) const override
    {
        auto it = m_Programs.find(extension.StartsWith(".") ? extension.Mid(1) : extension);
        return it == m_Programs.end() ? wxString() : it->second;
    }
    bool StartProcess(const wxArrayString& argv) override
    {
        m_Started.push_back(argv);
        return m_StartResult;
    }
};

// Installs a fake platform for the life of the object and restores the
// previous platform afterwards.
class CFakePlatformScope {
public:
    CFakePlatformScope()
    {
        auto fake = std::make_unique<CFakePlatform>();
        m_Fake = fake.get();
        m_Previous = SetPlatform(std::move(fake));
    }
    ~CFakePlatformScope() { SetPlatform(std::move(m_Previous)); }
    CFakePlatformScope(const CFakePlatformScope&) = delete;
    CFakePlatformScope& operator=(const CFakePlatformScope&) = delete;

    CFakePlatform& operator*() { return *m_Fake; }
    CFakePlatform* operator->() { return m_Fake; }

private:
    CFakePlatform* m_Fake;
    std::unique_ptr<CPlatform> m_Previous;
};
