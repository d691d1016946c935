#pragma once

// The answers of the questions asked during a run; closing a dialog by its close box gives Cancel.
enum ModalAnswer : int {
    AnswerCancel = 2,
    AnswerYes = 6,
    AnswerNo = 7,
    AnswerYesToAll = 10,
};
