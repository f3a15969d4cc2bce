#pragma once

// Entry points of the outside libraries the program links against: the
// user-accounts panel, the power panel and the security module.

#ifdef __cplusplus
extern "C" {
#endif

void init_user_accounts(void);
void users_data_destory(void);
void init_power(void);
int tasec_get_func_status(int func);

#ifdef __cplusplus
}
#endif
