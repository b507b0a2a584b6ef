#pragma once
// The Windows Script Control's automation interface, declared here because the
// MinGW headers have none. It is a dual interface: after IDispatch's methods
// come the properties and methods in their published order, which fixes the
// vtable. The installer calls only put_Language, put_Timeout, Reset and
// AddCode; the others are declared to keep the slots in place.
#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

#include <string>

namespace qv {

// {0E59F1D5-1FBE-11D0-8FF2-00A0D10038BC}
constexpr CLSID kScriptControlClass = {
    0x0E59F1D5, 0x1FBE, 0x11D0, {0x8F, 0xF2, 0x00, 0xA0, 0xD1, 0x00, 0x38, 0xBC}};
// {0E59F1D3-1FBE-11D0-8FF2-00A0D10038BC}
constexpr IID kScriptControlInterface = {
    0x0E59F1D3, 0x1FBE, 0x11D0, {0x8F, 0xF2, 0x00, 0xA0, 0xD1, 0x00, 0x38, 0xBC}};

struct IScriptControl : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE get_Language(BSTR* language) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Language(BSTR language) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_State(LONG* state) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_State(LONG state) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SitehWnd(LONG window) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SitehWnd(LONG* window) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Timeout(LONG* milliseconds) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Timeout(LONG milliseconds) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_AllowUI(VARIANT_BOOL* allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_AllowUI(VARIANT_BOOL allow) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_UseSafeSubset(VARIANT_BOOL* safe) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_UseSafeSubset(VARIANT_BOOL safe) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Modules(IDispatch** modules) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Error(IDispatch** error) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CodeObject(IDispatch** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Procedures(IDispatch** procedures) = 0;
  virtual HRESULT STDMETHODCALLTYPE _AboutBox() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddObject(BSTR name, IDispatch* object,
                                              VARIANT_BOOL addMembers) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE AddCode(BSTR code) = 0;
  virtual HRESULT STDMETHODCALLTYPE Eval(BSTR expression, VARIANT* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ExecuteStatement(BSTR statement) = 0;
  virtual HRESULT STDMETHODCALLTYPE Run(BSTR procedure, SAFEARRAY** parameters,
                                        VARIANT* result) = 0;
};

// A BSTR made from single-byte text in the ANSI code page, freed on scope exit.
class AnsiBstr {
 public:
  explicit AnsiBstr(const std::string& text) {
    const int length = static_cast<int>(text.size());
    const int wide = length ? MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0) : 0;
    value_ = SysAllocStringLen(nullptr, static_cast<UINT>(wide));
    if (value_ && wide) MultiByteToWideChar(CP_ACP, 0, text.data(), length, value_, wide);
  }
  ~AnsiBstr() { SysFreeString(value_); }
  AnsiBstr(const AnsiBstr&) = delete;
  AnsiBstr& operator=(const AnsiBstr&) = delete;
  BSTR Get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  BSTR value_ = nullptr;
};

inline HRESULT SetScriptLanguage(IScriptControl& control, const char* language) {
  AnsiBstr name(language);
  return name ? control.put_Language(name.Get()) : E_OUTOFMEMORY;
}

}  // namespace qv
